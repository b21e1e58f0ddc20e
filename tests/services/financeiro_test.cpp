#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesFinanceiro.h"
#include "tests/services/billing_fixture.h"

#include <QDateTime>

#include <barrier>
#include <thread>

namespace {

using qv::Currency;

const QDateTime kQuando(QDate(2024, 3, 5), QTime(14, 30, 0));

class FinanceiroTest : public qv::test::BillingTest {
protected:
    FinanceiroTest()
    {
        operador = novoUsuario(QStringLiteral("operador"));
        logado = operador;
        executar(QStringLiteral("insert into ENTIDADE (HANDLE25, NM_ENTIDADE, FK_TIPOPESSOA) "
                                "values ('1000000000000000000000007', 'Cliente', 'I000000000000000000000001')"));
    }

    TFuncoesFinanceiro novoFinanceiro(TDBFuncoesFIB& db, const TParametros& params)
    {
        return TFuncoesFinanceiro(db, params, prompts, [this] { return logado; });
    }

    std::int64_t caixaDeHoje() { return novoCaixaOperador(novoCaixaGeral(QDateTime::currentDateTime(), operador), operador); }

    qv::fb::Value campo(const char* tabela, const char* coluna, const QString& id)
    {
        return valor(QStringLiteral("select %1 from %2 where ID = :ID").arg(QLatin1String(coluna), QLatin1String(tabela)),
                     {{QStringLiteral("ID"), id}});
    }

    std::int64_t operador = 0;
    std::int64_t logado = 0;
    TFuncoesFinanceiro financeiro = novoFinanceiro(helper, *parametros);
};

// Entries --------------------------------------------------------------------------------

TEST_F(FinanceiroTest, AddFinMovtoStoresTheEntry)
{
    const QString caixa = QString::number(caixaDeHoje());
    struct Case {
        const char* nome;
        std::optional<QString> pessoa;  // none: the overload without a person
        bool baixado;
        int tipo;
        bool entidadeNula;
        int sitLanc;
    };
    const Case casos[] = {
        {"settled revenue of a person", QStringLiteral("1000000000000000000000007"), true, 1, false, 102},
        {"person key of blanks leaves no person", QStringLiteral("    "), false, 2, true, 101},
        {"overload without person", std::nullopt, true, 1, true, 102},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString id =
            c.pessoa ? financeiro.addFinMovto(nullptr, c.tipo, caixa, *c.pessoa, Currency::fromCents(1550), kQuando, true,
                                              QStringLiteral("Movimento de acesso(ABC1234)"),
                                              QStringLiteral("Movimento de Saída(Rotativo)"), c.baixado)
                     : financeiro.addFinMovto(nullptr, c.tipo, caixa, Currency::fromCents(1550), kQuando, true,
                                              QStringLiteral("Movimento de acesso(ABC1234)"),
                                              QStringLiteral("Movimento de Saída(Rotativo)"), c.baixado);
        const auto row = linhas(QStringLiteral("select FIN_CAIXAOPERADOR_ID, FK_ENTIDADE, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                               "TP_LANCAMENTO, FL_VINCULADO, DE_MSG_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID "
                                               "from FIN_MOVTO where ID = :ID"),
                                {{QStringLiteral("ID"), id}});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0][0].asString(), caixa);
        EXPECT_EQ(row[0][1].isNull(), c.entidadeNula);
        EXPECT_EQ(row[0][2].asCurrency(), Currency::fromCents(1550));
        EXPECT_EQ(row[0][3].asDateTime(), kQuando);
        EXPECT_EQ(row[0][4].asString(), QStringLiteral("Movimento de Saída(Rotativo)"));
        EXPECT_EQ(row[0][5].asInt64(), c.tipo);
        EXPECT_EQ(row[0][6].asInt64(), 1);
        EXPECT_EQ(row[0][7].asString(), QStringLiteral("Movimento de acesso(ABC1234)"));
        EXPECT_EQ(row[0][8].asInt64(), c.sitLanc);
        EXPECT_EQ(row[0][9].asInt64(), 1);
    }
}

// A paid exit: one entry, its whole amount apportioned to one account, one settlement row
// per payment method; amounts with more decimals than the column are rounded to cents.
TEST_F(FinanceiroTest, EntryWithApportionmentAndSettlementRows)
{
    const QString caixa = QString::number(caixaDeHoje());
    const auto trans = helper.getNovaTransaction();
    const QString movto = financeiro.addFinMovto(trans.get(), 1, caixa, Currency::fromCents(2550), kQuando, true,
                                                 QString(), QStringLiteral("Saída"), true);
    const QString rateio = financeiro.addFinMovtoRateio(trans.get(), movto, Currency::fromCents(2550), QStringLiteral("6"));
    const std::int64_t dinheiro =
        financeiro.addFinMovtoBaixa(trans.get(), movto.toLongLong(), 1, Currency::fromRaw(200049));  // 20,0049
    const std::int64_t cartao = financeiro.addFinMovtoBaixa(trans.get(), movto.toLongLong(), 3, Currency::fromCents(550));
    EXPECT_TRUE(campo("FIN_MOVTO", "ID", movto).isNull()) << "nothing is committed in the caller's transaction";
    trans->commit();

    const auto r = linhas(QStringLiteral("select FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID "
                                         "from FIN_MOVTO_RATEIO where ID = :ID"),
                          {{QStringLiteral("ID"), rateio}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].asString(), movto);
    EXPECT_EQ(r[0][1].asInt64(), 6);
    EXPECT_EQ(r[0][2].asCurrency(), Currency::fromCents(2550));
    EXPECT_EQ(r[0][3].asInt64(), 1);

    const auto baixas = linhas(QStringLiteral("select ID, FIN_FORMA_PGTO_ID, VL_BAIXA, GEN_SITUACAO_ID from FIN_MOVTO_BAIXA "
                                              "where FIN_MOVTO_ID = :ID order by ID"),
                               {{QStringLiteral("ID"), movto}});
    ASSERT_EQ(baixas.size(), 2u);
    EXPECT_EQ(baixas[0][0].asInt64(), dinheiro);
    EXPECT_EQ(baixas[0][1].asInt64(), 1);
    EXPECT_EQ(baixas[0][2].asCurrency(), Currency::fromCents(2000));
    EXPECT_EQ(baixas[1][0].asInt64(), cartao);
    EXPECT_EQ(baixas[1][1].asInt64(), 3);
    EXPECT_EQ(baixas[1][2].asCurrency(), Currency::fromCents(550));
    EXPECT_EQ(baixas[1][3].asInt64(), 1);
}

TEST_F(FinanceiroTest, BaixarMovtoAnswersWhetherAnEntryWasSettled)
{
    const QString caixa = QString::number(caixaDeHoje());
    const auto pendente = [&] {
        return financeiro.addFinMovto(nullptr, 2, caixa, Currency::fromInt(5), kQuando, false, QString(),
                                      QStringLiteral("Despesa"), false);
    };
    struct Case {
        const char* nome;
        QString id;
        bool comTransacao;
        bool resposta;
        int sitLanc;  // afterwards; 0: no such entry
    };
    const Case casos[] = {
        {"pending entry", pendente(), false, true, 102},
        {"pending entry in the caller's transaction", pendente(), true, true, 102},
        {"unknown key", QStringLiteral("999"), false, false, 0},
        {"key that is no number", QStringLiteral("x1"), false, false, 0},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto trans = c.comTransacao ? helper.getNovaTransaction() : nullptr;
        EXPECT_EQ(financeiro.baixarMovto(trans.get(), c.id), c.resposta);
        if (trans) trans->commit();
        if (c.sitLanc) {
            EXPECT_EQ(campo("FIN_MOVTO", "GEN_SIT_LANC", c.id).asInt64(), c.sitLanc);
        }
    }
}

TEST_F(FinanceiroTest, MaiorOrdemFormaPGTOCountsActiveMethodsOnly)
{
    struct Case {
        const char* nome;
        const char* inativar;
        std::int64_t maior;
    };
    const Case casos[] = {
        {"seeded methods", "0", 3},
        {"highest inactive", "4", 2},
        {"none active", "1, 2, 3, 4", 0},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update FIN_FORMA_PGTO set GEN_SITUACAO_ID = 2 where ID in (%1)").arg(QLatin1String(c.inativar)));
        EXPECT_EQ(financeiro.getMaiorOrdemFormaPGTO(), c.maior);
    }
}

// Registers ------------------------------------------------------------------------------

TEST_F(FinanceiroTest, CurrentGeneralRegisterAtTheDayChange)
{
    struct Case {
        const char* nome;
        std::optional<int> abertoHaDias;  // none: no general register open
        bool encerrarAutomaticamente;
        bool novo;
    };
    const Case casos[] = {
        {"none open: one is opened", std::nullopt, false, true},
        {"opened today stays", 0, true, false},
        {"opened yesterday stays without automatic closing", 1, false, false},
        {"opened yesterday is closed with automatic closing", 1, true, true},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where DH_FECHAMENTO is null"));
        executar(QStringLiteral("update FIN_CAIXA set DH_FECHAMENTO = current_timestamp where DH_FECHAMENTO is null"));
        setParametroFlag("FL_ENCERRARCAIXAAUTOMATICAMENTE", c.encerrarAutomaticamente);
        std::optional<std::int64_t> antigo;
        std::optional<std::int64_t> caixaOperador;
        if (c.abertoHaDias) {
            antigo = novoCaixaGeral(QDateTime::currentDateTime().addDays(-*c.abertoHaDias), operador);
            caixaOperador = novoCaixaOperador(*antigo, operador);
        }
        logado = novoUsuario(QStringLiteral("gerente"));

        const QString atual = financeiro.getCodCaixaGeral();
        EXPECT_EQ(financeiro.getCodCaixaGeral(), atual) << "a second call finds the same register";
        EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_CAIXA where DH_FECHAMENTO is null")).asInt64(), 1);
        if (!c.novo) {
            EXPECT_EQ(atual, QString::number(*antigo));
            EXPECT_EQ(financeiro.getCodCaixaOperador(operador), QString::number(*caixaOperador));
            continue;
        }
        const auto novo = linhas(QStringLiteral("select SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID "
                                                "from FIN_CAIXA where ID = :ID"),
                                 {{QStringLiteral("ID"), atual}});
        ASSERT_EQ(novo.size(), 1u);
        EXPECT_EQ(novo[0][0].asInt64(), logado);
        EXPECT_EQ(novo[0][1].asDate(), QDate::currentDate());
        EXPECT_EQ(novo[0][2].asInt64(), 1);
        if (antigo) {
            EXPECT_FALSE(campo("FIN_CAIXA", "DH_FECHAMENTO", QString::number(*antigo)).isNull());
            EXPECT_EQ(campo("FIN_CAIXA", "SEG_USUARIO_ID_FECHAMENTO", QString::number(*antigo)).asInt64(), logado);
            EXPECT_TRUE(financeiro.caixaFechado(QString::number(*caixaOperador)));
            EXPECT_EQ(financeiro.getCodCaixaOperador(operador), QString());
            EXPECT_FALSE(financeiro.existeCaixaAberto(operador));
        }
    }
}

TEST_F(FinanceiroTest, ClosingTheGeneralRegisterClosesItsOperatorRegisters)
{
    const std::int64_t geral = novoCaixaGeral(QDateTime::currentDateTime(), operador);
    const std::int64_t caixa = novoCaixaOperador(geral, operador);
    const std::int64_t colega = novoUsuario(QStringLiteral("colega"));
    const std::int64_t caixaColega = novoCaixaOperador(geral, colega);
    const std::int64_t outroGeral = novoCaixaGeral(QDateTime::currentDateTime().addSecs(-60), operador);
    const std::int64_t caixaDeOutroGeral = novoCaixaOperador(outroGeral, colega);
    ASSERT_EQ(financeiro.getCodCaixaOperador(operador), QString::number(caixa));
    ASSERT_TRUE(financeiro.existeCaixaAberto(operador));

    financeiro.fecharCaixaOperadores(QString::number(geral));
    EXPECT_TRUE(financeiro.caixaFechado(QString::number(caixa)));
    EXPECT_TRUE(financeiro.caixaAberto(QString::number(caixaColega))) << "the historical name answers closed too";
    EXPECT_FALSE(financeiro.caixaFechado(QString::number(caixaDeOutroGeral)));
    EXPECT_TRUE(campo("FIN_CAIXA", "DH_FECHAMENTO", QString::number(geral)).isNull());

    financeiro.fecharCaixaGeral(QString::number(geral));
    const qv::fb::Value fechamento = campo("FIN_CAIXA", "DH_FECHAMENTO", QString::number(geral));
    EXPECT_FALSE(fechamento.isNull());
    EXPECT_EQ(campo("FIN_CAIXA", "SEG_USUARIO_ID_FECHAMENTO", QString::number(geral)).asInt64(), operador);

    // Closing again leaves the closed register as it was.
    logado = colega;
    financeiro.fecharCaixaGeral(QString::number(geral));
    EXPECT_EQ(campo("FIN_CAIXA", "DH_FECHAMENTO", QString::number(geral)), fechamento);
    EXPECT_EQ(campo("FIN_CAIXA", "SEG_USUARIO_ID_FECHAMENTO", QString::number(geral)).asInt64(), operador);
}

TEST_F(FinanceiroTest, CaixaFechadoByState)
{
    const std::int64_t geral = novoCaixaGeral(QDateTime::currentDateTime(), operador);
    const std::int64_t aberto = novoCaixaOperador(geral, operador);
    const std::int64_t fechado = novoCaixaOperador(geral, operador);
    executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where ID = :ID"),
             {{QStringLiteral("ID"), fechado}});
    struct Case {
        const char* nome;
        QString id;
        bool fechado;
    };
    const Case casos[] = {
        {"open register", QString::number(aberto), false},
        {"closed register", QString::number(fechado), true},
        {"no such register", QStringLiteral("999"), false},
        {"blank key", QString(), false},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(financeiro.caixaFechado(c.id), c.fechado);
    }
}

// Another terminal holds the general register: the closing fails whole and leaves the
// operator registers open rather than half closing the register.
TEST_F(FinanceiroTest, ClosingFailingOnTheGeneralRegisterLeavesEverythingOpen)
{
    const std::int64_t geral = novoCaixaGeral(QDateTime::currentDateTime(), operador);
    const std::int64_t caixa = novoCaixaOperador(geral, operador);
    qv::fb::Transaction outroTerminal(banco.database());
    qv::fb::Statement trava(outroTerminal, QStringLiteral("update FIN_CAIXA set TX_ANOTACAO = 'x' where ID = :ID"));
    trava.setParam(QStringLiteral("ID"), geral);
    trava.execute();

    EXPECT_THROW(financeiro.fecharCaixaGeral(QString::number(geral)), qv::fb::Error);
    outroTerminal.rollback();
    EXPECT_FALSE(financeiro.caixaFechado(QString::number(caixa)));
    EXPECT_TRUE(campo("FIN_CAIXA", "DH_FECHAMENTO", QString::number(geral)).isNull());
}

// Two terminals need a new general register at the same moment: one opens it, the other
// finds it.
TEST_F(FinanceiroTest, TwoTerminalsAtTheDayChangeOpenOneGeneralRegister)
{
    setParametroFlag("FL_ENCERRARCAIXAAUTOMATICAMENTE", true);
    novoCaixaGeral(QDateTime::currentDateTime().addDays(-2), operador);
    struct Case {
        const char* nome;
        bool abertoOntem;  // else every register is closed
    };
    const Case casos[] = {
        {"yesterday's register open", true},
        {"all registers closed", false},
        {"yesterday's register open again", true},
        {"all registers closed again", false},
    };
    int abertosHoje = 0;
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update FIN_CAIXA set DH_FECHAMENTO = current_timestamp where DH_FECHAMENTO is null"));
        if (c.abertoOntem) novoCaixaGeral(QDateTime::currentDateTime().addDays(-1), operador);

        struct Terminal {
            std::unique_ptr<TDBFuncoesFIB> db;
            std::optional<TParametros> params;
            QString caixa;
            std::string erro;
        };
        Terminal terminais[2];
        for (Terminal& t : terminais) {
            t.db = novoHelper();
            t.params.emplace(*t.db, *funcoes);
        }
        std::barrier juntos(2);
        std::vector<std::thread> threads;
        for (Terminal& t : terminais) {
            threads.emplace_back([&] {
                TFuncoesFinanceiro f(*t.db, *t.params, prompts, [this] { return operador; });
                juntos.arrive_and_wait();
                try {
                    t.caixa = f.getCodCaixaGeral();
                } catch (const std::exception& e) {
                    t.erro = e.what();
                }
            });
        }
        for (auto& th : threads) th.join();
        EXPECT_EQ(terminais[0].erro, "");
        EXPECT_EQ(terminais[1].erro, "");
        EXPECT_EQ(terminais[0].caixa, terminais[1].caixa);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_CAIXA where DH_FECHAMENTO is null")).asInt64(), 1);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_CAIXA where cast(DH_ABERTURA as date) = current_date")).asInt64(),
                  ++abertosHoje);
    }
}

// Asking the operator ----------------------------------------------------------------------

TEST_F(FinanceiroTest, AbrirCaixaOperadorAsksFirst)
{
    struct Case {
        const char* nome;
        bool sim;
        const char* tela;  // what the opening screen answers
        const char* resposta;
        size_t aberturas;
    };
    const Case casos[] = {
        {"No: nothing opened", false, "5", "", 0},
        {"Yes: the screen's key", true, "5", "5", 1},
        {"Yes, screen cancelled", true, "", "", 1},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        prompts = {};
        prompts.respostas = {c.sim};
        prompts.caixaAberto = QString::fromLatin1(c.tela);
        EXPECT_EQ(financeiro.abrirCaixaOperador(operador), QString::fromLatin1(c.resposta));
        ASSERT_EQ(prompts.perguntas.size(), 1u);
        EXPECT_EQ(prompts.perguntas[0], QStringLiteral("É necessário fazer a abertura do caixa.\rDeseja fazer agora?"));
        EXPECT_EQ(prompts.aberturas.size(), c.aberturas);
    }
}

// The typed note goes through the note screen; the silent ones are written by the service,
// so that no screen (nor its rights) stands between the system and its notes.
TEST_F(FinanceiroTest, NotesGoToTheLoggedUsersOpenRegister)
{
    const QString caixa = QString::number(caixaDeHoje());
    prompts.anotacaoSalva = false;  // a screen that would refuse: the silent notes do not depend on it
    EXPECT_FALSE(financeiro.addAnotacaoCaixa());
    EXPECT_TRUE(financeiro.addAnotacaoCaixa(QStringLiteral("troco"), false));
    EXPECT_TRUE(financeiro.addAnotacaoCaixaAutomatica(QStringLiteral("baixa na tolerância")));
    EXPECT_EQ(prompts.anotacoes, std::vector<QString>{caixa + QStringLiteral("|<dialog>|")});
    const auto notas = linhas(QStringLiteral("select FIN_CAIXAOPERADOR_ID, TX_OBSERVACAO, FL_AUTOMATICO, GEN_SITUACAO_ID "
                                             "from FIN_CAIXA_OBS order by ID"));
    ASSERT_EQ(notas.size(), 2u);
    const std::pair<const char*, int> esperadas[] = {{"troco", 0}, {"baixa na tolerância", 1}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(notas[i][0].asString(), caixa);
        EXPECT_EQ(notas[i][1].asString(), QString::fromUtf8(esperadas[i].first));
        EXPECT_EQ(notas[i][2].asInt64(), esperadas[i].second);
        EXPECT_EQ(notas[i][3].asInt64(), 1);
    }

    // Without an open register no screen opens and nothing is saved.
    prompts.anotacoes.clear();
    logado = novoUsuario(QStringLiteral("sem caixa"));
    EXPECT_FALSE(financeiro.addAnotacaoCaixa());
    EXPECT_FALSE(financeiro.addAnotacaoCaixaAutomatica(QStringLiteral("x")));
    EXPECT_TRUE(prompts.anotacoes.empty());
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_CAIXA_OBS")).asInt64(), 2);
}

}  // namespace
