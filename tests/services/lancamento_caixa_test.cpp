#include "core/un_falha_banco.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_CaixaOperador.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_LancamentoCaixa.h"
#include "tests/services/billing_fixture.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/services/operacoes_cortadas.h"

#include <QElapsedTimer>
#include <barrier>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using qv::Currency;

Currency c(std::int64_t centavos) { return Currency::fromCents(centavos); }

const qv::PaymentMethod kDinheiro{1, QStringLiteral("Dinheiro"), 0, true};

class LancamentoCaixaTest : public qv::test::BillingTest {
protected:
    LancamentoCaixaTest()
    {
        operador = novoUsuario(QStringLiteral("operador"));
        geral = novoCaixaGeral(QDateTime::currentDateTime(), operador);
        caixa = novoCaixaOperador(geral, operador);
    }

    std::int64_t novaEntrada(std::int64_t caixaOperador, bool vinculado = false)
    {
        TFuncoesFinanceiro financeiro(helper, *parametros, prompts, [this] { return operador; });
        return financeiro
            .addFinMovto(nullptr, 1, QString::number(caixaOperador), Currency(), QDateTime::currentDateTime(), vinculado,
                         vinculado ? QStringLiteral("Movimento de acesso(ABC1234)") : QString(), QStringLiteral("Receita"),
                         false)
            .toLongLong();
    }

    void fecharCaixa(std::int64_t id)
    {
        executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where ID = :ID"),
                 {{QStringLiteral("ID"), id}});
    }

    Currency vlMovto(std::int64_t movto)
    {
        return valor(QStringLiteral("select VL_MOVTO from FIN_MOVTO where ID = :ID"), {{QStringLiteral("ID"), movto}}).asCurrency();
    }

    std::vector<std::vector<qv::fb::Value>> estado(std::int64_t movto)
    {
        auto rows = linhas(QStringLiteral("select 'M', VL_MOVTO, GEN_SIT_LANC from FIN_MOVTO where ID = :ID"),
                           {{QStringLiteral("ID"), movto}});
        for (const char* sql : {"select 'R', ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID from FIN_MOVTO_RATEIO "
                                "where FIN_MOVTO_ID = :ID order by ID",
                                "select 'B', FIN_FORMA_PGTO_ID, VL_BAIXA from FIN_MOVTO_BAIXA where FIN_MOVTO_ID = :ID order by ID"}) {
            const auto mais = linhas(QString::fromLatin1(sql), {{QStringLiteral("ID"), movto}});
            rows.insert(rows.end(), mais.begin(), mais.end());
        }
        return rows;
    }

    static qv::PaymentGrid grade(Currency devido, std::vector<std::pair<qv::PaymentMethod, Currency>> pagamentos)
    {
        qv::PaymentGrid g(devido);
        for (const auto& [forma, valor] : pagamentos) g.enter(forma, valor);
        return g;
    }

    std::int64_t operador = 0;
    std::int64_t geral = 0;
    std::int64_t caixa = 0;
    TLancamentoCaixa lancamento{helper};
};

// The entry's total follows its active apportionments through every add, change and delete.
TEST_F(LancamentoCaixaTest, ApportionmentsKeepTheEntryTotal)
{
    const std::int64_t movto = novaEntrada(caixa);
    const auto primeiro = lancamento.incluirRateio(movto, 6, c(3000));
    ASSERT_TRUE(primeiro.erro.isEmpty()) << primeiro.erro.toStdString();
    const auto segundo = lancamento.incluirRateio(movto, 3, c(2000));
    ASSERT_TRUE(segundo.erro.isEmpty());
    EXPECT_EQ(vlMovto(movto), c(5000));

    struct Case {
        const char* nome;
        std::function<QString()> operacao;
        QString erro;
        std::int64_t total;
    };
    const Case casos[] = {
        {"zero is refused", [&] { return lancamento.incluirRateio(movto, 6, Currency()).erro; },
         QStringLiteral("O valor do rateio deve ser maior que zero."), 5000},
        {"a negative value is refused", [&] { return lancamento.alterarRateio(primeiro.id, 6, c(-100)); },
         QStringLiteral("O valor do rateio deve ser maior que zero."), 5000},
        {"fractions of a cent are refused", [&] { return lancamento.incluirRateio(movto, 6, Currency::fromRaw(10050)).erro; },
         QStringLiteral("Informe o valor com no máximo duas casas decimais."), 5000},
        {"a root account is refused", [&] { return lancamento.incluirRateio(movto, 1, c(100)).erro; },
         QStringLiteral("Não é permitido o fazer lançamentos na conta \"1 - Receita\"."), 5000},
        {"an unknown account is refused", [&] { return lancamento.incluirRateio(movto, 999, c(100)).erro; },
         QStringLiteral("Informe a conta do rateio."), 5000},
        {"change", [&] { return lancamento.alterarRateio(primeiro.id, 7, c(2500)); }, QString(), 4500},
        {"delete", [&] { return lancamento.excluirRateio(segundo.id); }, QString(), 2500},
        {"a deleted apportionment is gone", [&] { return lancamento.excluirRateio(segundo.id); },
         QStringLiteral("Rateio não encontrado."), 2500},
        {"the last one deleted leaves zero", [&] { return lancamento.excluirRateio(primeiro.id); }, QString(), 0},
    };
    for (const Case& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(caso.operacao(), caso.erro);
        EXPECT_EQ(vlMovto(movto), c(caso.total));
    }
}

// An account made inactive stays valid for the apportionment that already has it, and only
// for that one; a root account never is.
TEST_F(LancamentoCaixaTest, AnInactiveAccountPassesOnlyAsTheApportionmentsOwn)
{
    executar(QStringLiteral("update FIN_PLCONTA set GEN_SITUACAO_ID = 2 where ID = 6"));
    const auto trans = helper.getNovaTransaction();
    const QString semConta = QStringLiteral("Informe a conta do rateio.");
    EXPECT_EQ(TLancamentoCaixa::validarContaRateio(*trans, 6), semConta);
    EXPECT_EQ(TLancamentoCaixa::validarContaRateio(*trans, 6, 7), semConta);
    EXPECT_EQ(TLancamentoCaixa::validarContaRateio(*trans, 6, 6), QString());
    EXPECT_EQ(TLancamentoCaixa::validarContaRateio(*trans, 7, 6), QString());
    EXPECT_EQ(TLancamentoCaixa::validarContaRateio(*trans, 1, 1),
              QStringLiteral("Não é permitido o fazer lançamentos na conta \"1 - Receita\"."));
}

// Add, change and delete make the same checks on the entry; a refusal writes nothing.
TEST_F(LancamentoCaixaTest, LinkedEntriesAndClosedRegistersRefuseEveryApportionmentChange)
{
    const std::int64_t outroCaixa = novoCaixaOperador(geral, novoUsuario(QStringLiteral("outro")));
    const std::int64_t doFechado = novaEntrada(outroCaixa);
    const auto rateioFechado = lancamento.incluirRateio(doFechado, 6, c(1000));
    ASSERT_TRUE(rateioFechado.erro.isEmpty());
    fecharCaixa(outroCaixa);
    const std::int64_t vinculado = novaEntrada(caixa, true);
    executar(QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
                            "values (900, :M, 6, 10, 1)"),
             {{QStringLiteral("M"), vinculado}});

    const QString fechado = QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser alterado.");
    const QString ligado = QStringLiteral("Este registro está vinculado a outros processo e não pode ser alterado.\r***\r"
                                          "Movimento de acesso(ABC1234)\r***");
    struct Case {
        const char* nome;
        std::int64_t movto;
        std::function<QString()> operacao;
        QString erro;
    };
    const Case casos[] = {
        {"add on a closed register", doFechado, [&] { return lancamento.incluirRateio(doFechado, 6, c(100)).erro; }, fechado},
        {"change on a closed register", doFechado, [&] { return lancamento.alterarRateio(rateioFechado.id, 6, c(100)); }, fechado},
        {"delete on a closed register", doFechado, [&] { return lancamento.excluirRateio(rateioFechado.id); }, fechado},
        {"add on a linked entry", vinculado, [&] { return lancamento.incluirRateio(vinculado, 6, c(100)).erro; }, ligado},
        {"change on a linked entry", vinculado, [&] { return lancamento.alterarRateio(900, 6, c(100)); }, ligado},
        {"delete on a linked entry", vinculado, [&] { return lancamento.excluirRateio(900); }, ligado},
    };
    for (const Case& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto antes = estado(caso.movto);
        EXPECT_EQ(caso.operacao(), caso.erro);
        EXPECT_EQ(estado(caso.movto), antes);
    }
    EXPECT_EQ(lancamento.bloqueio(doFechado, TLancamentoCaixa::Acao::Excluir),
              QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser excluido."));
    EXPECT_EQ(lancamento.bloqueio(novaEntrada(caixa), TLancamentoCaixa::Acao::Alterar), QString());
}

TEST_F(LancamentoCaixaTest, SettlementOnlyOfAPendingEntryOfAnOpenRegister)
{
    const auto pronta = [&](std::int64_t caixaOperador) {
        const std::int64_t movto = novaEntrada(caixaOperador);
        EXPECT_TRUE(lancamento.incluirRateio(movto, 6, c(10000)).erro.isEmpty());
        return movto;
    };
    const std::int64_t pendente = pronta(caixa);
    const std::int64_t jaBaixada = pronta(caixa);
    executar(QStringLiteral("update FIN_MOVTO set GEN_SIT_LANC = 102 where ID = :ID"), {{QStringLiteral("ID"), jaBaixada}});
    const std::int64_t excluida = pronta(caixa);
    executar(QStringLiteral("update FIN_MOVTO set GEN_SITUACAO_ID = 2 where ID = :ID"), {{QStringLiteral("ID"), excluida}});
    const std::int64_t outroCaixa = novoCaixaOperador(geral, novoUsuario(QStringLiteral("outro")));
    const std::int64_t doFechado = pronta(outroCaixa);
    fecharCaixa(outroCaixa);
    const std::int64_t outraPendente = pronta(caixa);

    // 100 due: cash 50, then 70 more in cash (20 change), so 100 kept in cash.
    const qv::PaymentGrid paga = grade(c(10000), {{kDinheiro, c(5000)}, {kDinheiro, c(7000)}});
    struct Case {
        const char* nome;
        std::int64_t movto;
        qv::PaymentGrid pagamentos;
        QString erro;
    };
    const Case casos[] = {
        {"a grid that does not cover the amount", pendente, grade(c(10000), {{kDinheiro, c(5000)}}),
         QStringLiteral("o Valor recebido é menor que o a receber.")},
        {"a grid for another amount", pendente, grade(c(9000), {{kDinheiro, c(9000)}}),
         QStringLiteral("O valor do lançamento mudou. Abra a baixa novamente.")},
        {"pending entry", pendente, paga, QString()},
        {"the same entry again", pendente, paga, QStringLiteral("O lançamento não está pendente.")},
        {"an entry settled before", jaBaixada, paga, QStringLiteral("O lançamento não está pendente.")},
        {"a deleted entry", excluida, paga, QStringLiteral("O lançamento não está pendente.")},
        {"an entry of a closed register", doFechado, paga,
         QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser baixado.")},
        {"an unknown entry", 999999, paga, QStringLiteral("Lançamento não encontrado.")},
    };
    for (const Case& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto antes = estado(caso.movto);
        EXPECT_EQ(lancamento.baixar(caso.movto, caso.pagamentos), caso.erro);
        if (!caso.erro.isEmpty()) {
            EXPECT_EQ(estado(caso.movto), antes);
        }
    }
    const auto baixas = linhas(QStringLiteral("select FIN_FORMA_PGTO_ID, VL_BAIXA from FIN_MOVTO_BAIXA where FIN_MOVTO_ID = :ID "
                                              "order by ID"),
                               {{QStringLiteral("ID"), pendente}});
    ASSERT_EQ(baixas.size(), 1u);
    EXPECT_EQ(baixas[0][0].asInt64(), 1);
    EXPECT_EQ(baixas[0][1].asCurrency(), c(10000)) << "the change is not settled";

    // The financial functions' own settlement makes the same checks.
    TFuncoesFinanceiro financeiro(helper, *parametros, prompts, [this] { return operador; });
    EXPECT_FALSE(financeiro.baixarMovto(nullptr, QString::number(jaBaixada)));
    EXPECT_FALSE(financeiro.baixarMovto(nullptr, QString::number(doFechado)));
    EXPECT_TRUE(financeiro.baixarMovto(nullptr, QString::number(outraPendente)));
    EXPECT_FALSE(financeiro.baixarMovto(nullptr, QString::number(outraPendente)));
}

TEST_F(LancamentoCaixaTest, TwoAttachmentsSettlingOneEntryOneWins)
{
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        const std::int64_t movto = novaEntrada(caixa);
        ASSERT_TRUE(lancamento.incluirRateio(movto, 6, c(2500)).erro.isEmpty());
        const qv::PaymentGrid paga = grade(c(2500), {{kDinheiro, c(2500)}});
        auto a = novoHelper();
        auto b = novoHelper();
        std::barrier largada(2);
        QString ea, eb;
        std::thread ta([&] {
            TLancamentoCaixa l(*a);
            largada.arrive_and_wait();
            ea = l.baixar(movto, paga);
        });
        std::thread tb([&] {
            TLancamentoCaixa l(*b);
            largada.arrive_and_wait();
            eb = l.baixar(movto, paga);
        });
        ta.join();
        tb.join();
        EXPECT_EQ(ea.isEmpty() + eb.isEmpty(), 1) << ea.toStdString() << " / " << eb.toStdString();
        EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_MOVTO_BAIXA where FIN_MOVTO_ID = :ID"),
                        {{QStringLiteral("ID"), movto}})
                      .asInt64(),
                  1);
    }
}

// Another station is closing the register (its transaction holds the register's row, not yet
// committed) while a write into it runs here: the write waits for the closing, is refused as of
// a closed register and leaves its rows as they were; the closing's amount is what the register
// holds settled.
TEST_F(LancamentoCaixaTest, AWriteRacingAClosingIsRefusedAndTheClosingTotalStands)
{
    const QString fechado = QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser alterado.");
    struct Caso {
        const char* nome;
        std::function<QString(std::int64_t movto, std::int64_t rateio)> escrever;
        QString erro;
    };
    const Caso casos[] = {
        {"add an apportionment", [&](std::int64_t m, std::int64_t) { return lancamento.incluirRateio(m, 6, c(100)).erro; }, fechado},
        {"change an apportionment", [&](std::int64_t, std::int64_t r) { return lancamento.alterarRateio(r, 6, c(9900)); }, fechado},
        {"delete an apportionment", [&](std::int64_t, std::int64_t r) { return lancamento.excluirRateio(r); }, fechado},
        {"settle the entry", [&](std::int64_t m, std::int64_t) { return lancamento.baixar(m, grade(c(2500), {{kDinheiro, c(2500)}})); },
         QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser baixado.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::int64_t alvo = novoCaixaOperador(geral, novoUsuario(QString::fromLatin1(caso.nome).left(8)));
        const std::int64_t baixada = novaEntrada(alvo);
        ASSERT_TRUE(lancamento.incluirRateio(baixada, 6, c(3000)).erro.isEmpty());
        ASSERT_TRUE(lancamento.baixar(baixada, grade(c(3000), {{kDinheiro, c(3000)}})).isEmpty());
        const std::int64_t movto = novaEntrada(alvo);
        const auto rateio = lancamento.incluirRateio(movto, 6, c(2500));
        ASSERT_TRUE(rateio.erro.isEmpty());
        const auto antes = estado(movto);

        auto outro = novoHelper();
        TFechamentoCaixa fechamentoOutro(*outro);
        qv::fb::Transaction fechando(*outro->getDatabase());
        ASSERT_EQ(fechamentoOutro.fecharNa(fechando, alvo), TFechamentoCaixa::Resultado::Fechado);
        QString erro;
        std::thread escrita([&] { erro = caso.escrever(movto, rateio.id); });
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        fechando.commit();
        escrita.join();

        EXPECT_EQ(erro, caso.erro);
        EXPECT_EQ(estado(movto), antes);
        EXPECT_EQ(valor(QStringLiteral("select VL_FECHAMENTO from FIN_CAIXAOPERADOR where ID = :ID"), {{QStringLiteral("ID"), alvo}})
                      .asCurrency(),
                  c(3000));
        EXPECT_EQ(valor(QStringLiteral("select coalesce(sum(r.VL_RATEIO), 0) from FIN_MOVTO_RATEIO r join FIN_MOVTO m "
                                       "on m.ID = r.FIN_MOVTO_ID where m.FIN_CAIXAOPERADOR_ID = :ID and m.GEN_SIT_LANC = 102 "
                                       "and m.GEN_SITUACAO_ID = 1 and r.GEN_SITUACAO_ID = 1"),
                        {{QStringLiteral("ID"), alvo}})
                      .asCurrency(),
                  c(3000));
    }
}

// An entry another station holds is refused with the busy message once the lock wait ends
// (one wait of ten seconds, not one per statement that meets the row), and nothing of the
// change is left.
TEST_F(LancamentoCaixaTest, AnEntryHeldElsewhereIsRefusedAsBusyAndKeepsItsRows)
{
    const std::int64_t movto = novaEntrada(caixa);
    ASSERT_TRUE(lancamento.incluirRateio(movto, 6, c(2500)).erro.isEmpty());
    const auto antes = estado(movto);
    auto outro = novoHelper();
    qv::fb::Transaction segurando(*outro->getDatabase());
    qv::fb::Statement segura(segurando, QStringLiteral("update FIN_MOVTO set VL_MOVTO = VL_MOVTO where ID = :ID"));
    segura.setParam(QStringLiteral("ID"), movto);
    segura.execute();

    QElapsedTimer espera;
    espera.start();
    const TLancamentoCaixa::TRateioIncluido incluido = lancamento.incluirRateio(movto, 6, c(100));
    EXPECT_LT(espera.elapsed(), 15000);
    EXPECT_EQ(incluido.erro, QStringLiteral("O lançamento está sendo alterado em outro terminal. Tente novamente."));
    EXPECT_EQ(incluido.id, 0);
    segurando.rollback();
    EXPECT_EQ(estado(movto), antes);
}

TEST_F(LancamentoCaixaTest, AnOperatorHasOneOpenRegisterAtATime)
{
    const std::int64_t novo = novoUsuario(QStringLiteral("novo"));
    TCaixaOperador abertura(helper, [this] { return QString::number(geral); });
    const QString primeiro = abertura.abrir(novo, c(5000));
    EXPECT_FALSE(primeiro.isEmpty());
    try {
        abertura.abrir(novo, c(100));
        ADD_FAILURE() << "a second open register was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("O operador já possui um caixa aberto."));
    }
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_CAIXAOPERADOR where SEG_USUARIO_ID = :U"),
                    {{QStringLiteral("U"), novo}})
                  .asInt64(),
              1);
    fecharCaixa(primeiro.toLongLong());
    EXPECT_FALSE(abertura.abrir(novo, c(0)).isEmpty()) << "a new one once the first is closed";
}

// The link breaks around the commit of a register opening, an apportionment, a settlement or a
// closing, through a proxy the test cuts. When the commit reached the server the operation
// answers done and says it was found stored; when it did not, it reads as the lost connection
// and doing it again writes it once.
TEST_F(LancamentoCaixaTest, LostCommitAnswerOfACashOperationIsSettledByItsKeys)
{
    qv::test::SchemaDatabase& doPrograma = banco.banco();
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(doPrograma.conn(), [](const QString&) {})};
    qv::test::ProxyTcp proxy;
    qv::test::ProgramaPelaPorta programa(doPrograma, proxy.porta());
    TDBFuncoesFIB& db = doPrograma.db();
    TLancamentoCaixa servico(db);
    TCaixaOperador abertura(db, [this] { return QString::number(geral); });
    TFechamentoCaixa fechamento(db);

    const auto contagem = [this](const char* sql) {
        return [this, sql](std::int64_t id) {
            return valor(QString::fromLatin1(sql), {{QStringLiteral("ID"), id}}).asInt64();
        };
    };
    const auto comRateio = [&] {
        const std::int64_t movto = novaEntrada(caixa);
        EXPECT_TRUE(lancamento.incluirRateio(movto, 6, c(10000)).erro.isEmpty());
        return movto;
    };
    int usuarios = 0;
    const auto novoOperador = [&] { return novoUsuario(QStringLiteral("queda%1").arg(++usuarios)); };
    qv::test::cortarCadaOperacao(banco.alvo(), proxy, programa, {
        {"register opening", "FIN_CAIXAOPERADOR", novoOperador,
         [&](std::int64_t u) {
             EXPECT_FALSE(abertura.abrir(u, c(0)).isEmpty());
             return abertura.gravadoAposQueda();
         },
         contagem("select count(*) from FIN_CAIXAOPERADOR where SEG_USUARIO_ID = :ID")},
        {"apportionment", "FIN_MOVTO_RATEIO", [&] { return novaEntrada(caixa); },
         [&](std::int64_t movto) {
             const auto r = servico.incluirRateio(movto, 6, c(10000));
             EXPECT_EQ(r.erro, QString());
             return r.gravadoAposQueda;
         },
         contagem("select count(*) from FIN_MOVTO_RATEIO where FIN_MOVTO_ID = :ID and GEN_SITUACAO_ID = 1")},
        {"settlement", "FIN_MOVTO_BAIXA", comRateio,
         [&](std::int64_t movto) {
             EXPECT_EQ(servico.baixar(movto, grade(c(10000), {{kDinheiro, c(10000)}})), QString());
             return servico.gravadoAposQueda();
         },
         contagem("select count(*) from FIN_MOVTO_BAIXA where FIN_MOVTO_ID = :ID")},
        {"register closing", "FIN_CAIXAOPERADOR", [&] { return novoCaixaOperador(geral, novoOperador()); },
         [&](std::int64_t id) {
             const auto r = fechamento.fechar(id);
             EXPECT_EQ(r.resultado, TFechamentoCaixa::Resultado::Fechado);
             return r.gravadoAposQueda;
         },
         contagem("select count(*) from FIN_CAIXAOPERADOR where ID = :ID and DH_FECHAMENTO is not null")},
    });
}

TEST_F(LancamentoCaixaTest, OnlyAUsersNoteTakesANewText)
{
    TCaixaOperador notas(helper, [this] { return QString::number(geral); });
    ASSERT_TRUE(notas.anotar(QString::number(caixa), QStringLiteral("Troco conferido"), false));
    ASSERT_TRUE(notas.anotar(QString::number(caixa), QStringLiteral("Sangria"), true));
    const auto id = [this](const char* texto) {
        return valor(QStringLiteral("select ID from FIN_CAIXA_OBS where TX_OBSERVACAO = :TX"),
                     {{QStringLiteral("TX"), QString::fromLatin1(texto)}})
            .asInt64();
    };
    const std::int64_t doUsuario = id("Troco conferido");
    const std::int64_t doSistema = id("Sangria");
    ASSERT_TRUE(notas.anotacao(doSistema)->automatica);
    EXPECT_FALSE(notas.anotacao(doUsuario)->automatica);
    EXPECT_FALSE(notas.anotacao(9999).has_value());

    struct Caso {
        const char* nome;
        std::int64_t nota;
        QString texto;
        bool alterada;
    };
    const Caso casos[] = {
        {"a system note keeps its text", doSistema, QStringLiteral("Outra"), false},
        {"a blank text changes nothing", doUsuario, QStringLiteral("  "), false},
        {"no such note", 9999, QStringLiteral("Outra"), false},
        {"a user's note takes the text", doUsuario, QStringLiteral("Troco conferido duas vezes"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(notas.alterarAnotacao(c.nota, c.texto), c.alterada);
    }
    EXPECT_EQ(notas.anotacao(doSistema)->texto, QStringLiteral("Sangria"));
    EXPECT_EQ(notas.anotacao(doUsuario)->texto, QStringLiteral("Troco conferido duas vezes"));
    EXPECT_THROW(notas.alterarAnotacao(doUsuario, QString(TCaixaOperador::kTamanhoAnotacao + 1, QLatin1Char('x'))),
                 std::runtime_error);
    EXPECT_EQ(notas.anotacao(doUsuario)->texto, QStringLiteral("Troco conferido duas vezes"));
}

}  // namespace
