// The Henry 8X decisions on a database with the whole schema: what each kind of controller
// answers for a request and what it leaves written once the caller commits or rolls back.
#include "core/un_parametro.h"
#include "service/henry8x_atendimento.h"
#include "services/un_FuncoesVoran.h"
#include "tests/services/acesso_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

namespace h8 = qv::service::henry8x;
using qv::test::CartaoSemeado;
using qv::test::Pessoa;
using Tipo = h8::TRespostaOnline::Tipo;

const QDateTime kHoraEvento(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kClientePaga = QStringLiteral("i000000000000000000000001");

// The readers of every controller here: casual customers at 1, credentialed cards at 2.
constexpr int kLeitorAvulso = 1;
constexpr int kLeitorCredenciado = 2;

class AtendimentoTest : public qv::test::AcessoTest {
protected:
    static void SetUpTestSuite()
    {
        AcessoTest::SetUpTestSuite();
        usarTabelaRotativaPadrao();
    }

    // The decisions of one controller over the helper given, as a driver's thread holds them.
    struct Controlador {
        Controlador(TDBFuncoesFIB& banco, const TFuncoes& funcoes, h8::TEquipamentoOnline equip)
            : parametros(banco, funcoes),
              acesso(banco, funcoes),
              voran(banco, funcoes, parametros, acesso),
              atendimento(std::move(equip), banco, parametros, acesso.consultas(), voran,
                          [](qv::fb::Transaction&, const QString&) {})
        {
        }
        TParametros parametros;
        TFuncoesAcesso acesso;
        TQVP_FuncoesVORAN voran;
        h8::TAtendimentoHenry8X atendimento;
    };

    static h8::TEquipamentoOnline equipamento(int modelo, int tipoLeitor)
    {
        h8::TEquipamentoOnline e;
        e.nome = QStringLiteral("Totem");
        e.modelo = modelo;
        e.tipoLeitor = tipoLeitor;
        e.leitoraAcesso = kLeitorAvulso;
        e.leitoraCredenciado = kLeitorCredenciado;
        return e;
    }

    static h8::OnlineRequest requisicao(const QString& codigo, int leitor)
    {
        return {QStringLiteral("07"), codigo, kHoraEvento, leitor};
    }

    // Runs one request in a transaction of its own; commits it unless told otherwise.
    static h8::TRespostaOnline atender(h8::TAtendimentoHenry8X& atendimento, const h8::OnlineRequest& r,
                                       bool confirmar = true)
    {
        qv::fb::Transaction trans(*db().getDatabase(), qv::fb::TransactionOptions::readCommittedWait(10));
        const h8::TRespostaOnline resposta = atendimento.atender(r, trans);
        if (trans.isActive()) confirmar ? trans.commit() : trans.rollback();
        return resposta;
    }

    static std::int64_t estadiasAbertas(const QString& chave)
    {
        return valor(QStringLiteral("select count(*) from VORAN_MOVTO where NU_SMARTCARD = :N and DH_SAIDA is null"),
                     {{QStringLiteral("N"), chave}})
            .asInt64();
    }
    static std::int64_t estadias(const QString& chave)
    {
        return valor(QStringLiteral("select count(*) from VORAN_MOVTO where NU_SMARTCARD = :N"),
                     {{QStringLiteral("N"), chave}})
            .asInt64();
    }
    static qv::fb::Value ultimoAcesso(std::int64_t credenciado)
    {
        return valor(QStringLiteral("select DH_ULT_ACESSO from ACS_CREDENCIADO where ID = :ID"),
                     {{QStringLiteral("ID"), credenciado}});
    }

    // The price table of a card's contract product: one band for the whole day.
    static void faixaDoDia(const QString& tabela, qv::Currency preco)
    {
        executar(QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, HR_INICIO, HR_FIM, "
                                "VL_TABPRECOHORARIO, FK_CATEGORIA, FK_FORMARECCONV, FIN_PLCONTA_ID, FL_TOLERANCIA, "
                                "FL_STATUS) values (:H, 'DIA', '00:00', '23:59', :VALOR, :TABELA, :FORMA, 1, 0, 0)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_TABPRECOHORARIO"))},
                  {QStringLiteral("VALOR"), preco},
                  {QStringLiteral("TABELA"), tabela},
                  {QStringLiteral("FORMA"), kClientePaga}});
    }

    // A ticket code of the "00" kind and the key it stands for (characters 9 to 20).
    static std::pair<QString, QString> novoTicket()
    {
        static int s_seq = 0;
        const QString chave = QStringLiteral("5%1").arg(++s_seq, 11, 10, QLatin1Char('0'));
        return {QStringLiteral("00000000") + chave, chave};
    }
};

TEST_F(AtendimentoTest, EachControllerDecidesAndWritesThePassageOfItsRequest)
{
    enum class Chegada { Ticket, Cartao };
    struct Caso {
        const char* nome;
        int modelo;
        int tipoLeitor;
        Chegada chegada;
        Pessoa pessoa;
        int leitor;
        bool estadiaAntes;
        Tipo tipo;
        const char* mensagem;
        std::int64_t abertasDepois;
        bool ultimoAcesso;
    };
    const Caso casos[] = {
        {"ticket entry", 1, 2, Chegada::Ticket, {}, kLeitorAvulso, false, Tipo::Liberar, "", 1, false},
        {"ticket with a stay still open", 1, 2, Chegada::Ticket, {}, kLeitorAvulso, true, Tipo::Negar,
         "SAIDA PENDENTE", 1, false},
        {"credentialed card entry", 4, 0, Chegada::Cartao, {.forma = 1}, kLeitorCredenciado, false, Tipo::Liberar, "",
         1, true},
        {"period card past its validity", 1, 0, Chegada::Cartao, {.forma = 3, .validadeDias = -1},
         kLeitorCredenciado, false, Tipo::Negar, "VALIDADE VENCIDA", 0, false},
        {"credit card below zero at the exit", 2, 0, Chegada::Cartao, {.forma = 2, .saldo = -1}, kLeitorCredenciado,
         true, Tipo::Negar, "SEM CREDITO", 1, false},
        {"credit card with credit at the exit", 2, 0, Chegada::Cartao, {.forma = 2, .saldo = 2}, kLeitorCredenciado,
         true, Tipo::Liberar, "", 0, true},
        {"exit without an entry", 5, 0, Chegada::Cartao, {.forma = 1}, kLeitorCredenciado, false, Tipo::Negar,
         "SEM ENTRADA", 0, false},
        {"entry-and-exit controller closes an open stay", 3, 0, Chegada::Cartao, {.forma = 1}, kLeitorCredenciado,
         true, Tipo::Liberar, "", 0, true},
        {"entry-and-exit controller has nothing to close", 3, 0, Chegada::Cartao, {.forma = 1}, kLeitorCredenciado,
         false, Tipo::Negar, "SEM ENTRADA", 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString codigo;
        QString chave;
        std::optional<CartaoSemeado> cartao;
        if (c.chegada == Chegada::Ticket) {
            std::tie(codigo, chave) = novoTicket();
        } else {
            cartao = novoCartaoCredenciado({c.pessoa});
            codigo = chave = cartao->numero;
        }
        Controlador controlador(db(), *funcoes, equipamento(c.modelo, c.tipoLeitor));
        if (c.estadiaAntes) {
            controlador.voran.addEntradaVoranMovto(nullptr, chave, agoraNoServidor().addSecs(-1800), std::nullopt,
                                                   tpvCarro);
        }

        const h8::TRespostaOnline resposta = atender(controlador.atendimento, requisicao(codigo, c.leitor));

        EXPECT_EQ(resposta.tipo, c.tipo);
        if (c.tipo == Tipo::Negar) {
            EXPECT_EQ(resposta.mensagem, QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(estadiasAbertas(chave), c.abertasDepois);
        if (cartao) {
            EXPECT_EQ(!ultimoAcesso(cartao->credenciados[0]).isNull(), c.ultimoAcesso);
        }
    }
}

TEST_F(AtendimentoTest, PostPaidExitBillsTheWholePriceToTheContract)
{
    const CartaoSemeado cartao = novoCartaoCredenciado({{.forma = 4}});
    faixaDoDia(cartao.tabelaProduto, qv::Currency::fromCents(750));
    Controlador controlador(db(), *funcoes, equipamento(2, 0));
    const QString movto = controlador.voran.addEntradaVoranMovto(nullptr, cartao.numero, agoraNoServidor().addSecs(-3600),
                                                                 std::nullopt, tpvCarro);

    const h8::TRespostaOnline resposta =
        atender(controlador.atendimento, requisicao(cartao.numero, kLeitorCredenciado));

    EXPECT_EQ(resposta.tipo, Tipo::Liberar);
    const auto fechado = linhas(QStringLiteral("select DH_SAIDA, FK_SITUACAO, VL_CP, VL_TOTAL from VORAN_MOVTO "
                                               "where HANDLE25 = :H"),
                                {{QStringLiteral("H"), movto}});
    ASSERT_EQ(fechado.size(), 1u);
    EXPECT_FALSE(fechado[0][0].isNull());
    EXPECT_EQ(fechado[0][1].asString(), qv::voran::kSituacaoFechado);
    EXPECT_EQ(fechado[0][2].asCurrency(), qv::Currency::fromCents(750));
    EXPECT_EQ(fechado[0][3].asCurrency(), qv::Currency::fromCents(750));
    const auto receber = linhas(QStringLiteral("select VL_RECEBER from VORAN_CONVENIORECEBER where FK_MOVTO = :H"),
                                {{QStringLiteral("H"), movto}});
    ASSERT_EQ(receber.size(), 1u);
    EXPECT_EQ(receber[0][0].asCurrency(), qv::Currency::fromCents(750));
}

TEST_F(AtendimentoTest, ThePersonsLastAccessStandsOrFallsWithTheEntry)
{
    const CartaoSemeado cartao = novoCartaoCredenciado({{.forma = 1}});
    Controlador controlador(db(), *funcoes, equipamento(1, 0));

    atender(controlador.atendimento, requisicao(cartao.numero, kLeitorCredenciado), false);
    EXPECT_EQ(estadias(cartao.numero), 0);
    EXPECT_TRUE(ultimoAcesso(cartao.credenciados[0]).isNull());

    atender(controlador.atendimento, requisicao(cartao.numero, kLeitorCredenciado));
    EXPECT_EQ(estadias(cartao.numero), 1);
    EXPECT_FALSE(ultimoAcesso(cartao.credenciados[0]).isNull());
}

TEST_F(AtendimentoTest, ALookUpThatFailsNeverOpensTheGate)
{
    // The look-ups run on an attachment that is gone; the movement functions on a live one,
    // so that only the failing look-up stands between the request and a grant.
    const auto semBanco = helperSemBanco();
    TParametros parametros(db(), *funcoes);
    TFuncoesAcesso acesso(db(), *funcoes);
    TFuncoesAcesso acessoSemBanco(*semBanco, *funcoes);
    TQVP_FuncoesVORAN voran(db(), *funcoes, parametros, acesso);
    struct Caso {
        const char* nome;
        int modelo;
        int tipoLeitor;
        bool cartao;
        int leitor;
    };
    const Caso casos[] = {
        {"ticket entry", 1, 2, false, kLeitorAvulso},
        {"card entry", 4, 0, true, kLeitorCredenciado},
        {"card exit", 2, 0, true, kLeitorCredenciado},
        {"validator", 7, 2, false, kLeitorAvulso},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto [ticket, chaveTicket] = novoTicket();
        const QString codigo = c.cartao ? novoCartaoCredenciado({{.forma = 2, .saldo = -1}}).numero : ticket;
        const QString chave = c.cartao ? codigo : (c.modelo == 7 ? h8::numeroNormal(ticket) : chaveTicket);
        h8::TAtendimentoHenry8X atendimento(equipamento(c.modelo, c.tipoLeitor), db(), parametros,
                                            acessoSemBanco.consultas(), voran, [](qv::fb::Transaction&, const QString&) {});

        EXPECT_ANY_THROW(atender(atendimento, requisicao(codigo, c.leitor)));
        EXPECT_EQ(estadias(chave), 0);
    }
}

TEST_F(AtendimentoTest, TwoControllersEnteringOneCardRegisterOneStay)
{
    const CartaoSemeado cartao = novoCartaoCredenciado({{}});
    std::atomic<int> liberadas = 0;
    // Each controller on its own attachment, as each driver thread has.
    const auto entrar = [&] {
        const std::shared_ptr<qv::fb::Database> base = outraConexao();
        TDBFuncoesFIB banco({}, [this] { return funcoes->getIDGenerator(); });
        banco.setDatabase(base);
        Controlador controlador(banco, *funcoes, equipamento(1, 0));
        qv::fb::Transaction trans(*base, qv::fb::TransactionOptions::readCommittedWait(20));
        const auto resposta = controlador.atendimento.atender(requisicao(cartao.numero, kLeitorCredenciado), trans);
        if (trans.isActive()) trans.commit();
        if (resposta.tipo == Tipo::Liberar) ++liberadas;
    };
    std::thread primeira(entrar);
    std::thread segunda(entrar);
    primeira.join();
    segunda.join();
    EXPECT_EQ(liberadas, 1);
    EXPECT_EQ(estadias(cartao.numero), 1);
}

}  // namespace
