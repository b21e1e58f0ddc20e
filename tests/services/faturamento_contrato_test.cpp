#include "core/un_falha_banco.h"
#include "platform/fb/transaction.h"
#include "services/un_FaturamentoContrato.h"
#include "services/un_FuncoesFaturamento.h"
#include "tests/services/contrato_fixture.h"
#include "tests/support/corte_commit.h"
#include "tests/support/proxy_tcp.h"

namespace {

using qv::contrato::TResultadoGeracao;
using qv::Currency;

class FaturamentoContratoTest : public qv::test::ContratoTest {
protected:
    qv::contrato::TFaturamentoContrato servico(bool direito = true)
    {
        return qv::contrato::TFaturamentoContrato(helper, faturamento,
                                                  [direito](const QString&, const QString&) { return direito; });
    }

    // Billings of the contract as "date|item value|situation".
    QStringList faturas(std::int64_t contrato)
    {
        QStringList r;
        for (const auto& l : linhas(QStringLiteral("select m.DH_MOVTO, i.VL_ITEM, m.GEN_SIT_FAT, m.PES_PESSOA_ID, "
                                                   "i.FAT_PRODUTO_ID, i.QT_ITEM from FAT_MOVTO m "
                                                   "join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = m.ID "
                                                   "where m.FAT_CONTRATO_ID = :C order by m.ID"),
                                    {{QStringLiteral("C"), contrato}}))
            r << l[0].asDateTime().date().toString(Qt::ISODate) + QLatin1Char('|')
                     + QString::fromStdString(l[1].asCurrency().toString(2, ',')) + QLatin1Char('|') + l[2].asString()
                     + QLatin1Char('|') + QString::number(l[4].asInt64() == produto) + QLatin1Char('|')
                     + QString::fromStdString(l[5].asCurrency().toString(0, ','));
        return r;
    }

    TFuncoesFaturamento faturamento{helper};
};

TEST_F(FaturamentoContratoTest, FirstBillingIsProRataAndOnlyOnce)
{
    const std::int64_t contrato = novoContrato(3, QDate(2026, 3, 10), 5, 30000);
    auto s = servico();
    EXPECT_EQ(s.gerarPeriodo(nullptr, contrato), TResultadoGeracao::Gerado);
    EXPECT_EQ(faturas(contrato), QStringList{QStringLiteral("2026-03-10|250,00|101|1|1")});
    EXPECT_EQ(s.gerarPeriodo(nullptr, contrato), TResultadoGeracao::PendenteExistente);
    EXPECT_EQ(faturas(contrato).size(), 1);
}

// The link breaks around the commit of the billing, through a proxy the test cuts: found
// stored, the billing is told as saved; not stored, it reads as the lost connection and the
// next generation writes it once.
TEST_F(FaturamentoContratoTest, LostCommitAnswerLeavesOneBilling)
{
    qv::test::SchemaDatabase& doPrograma = banco.banco();
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(doPrograma.conn(), [](const QString&) {})};
    qv::test::ProxyTcp proxy;
    qv::test::ProgramaPelaPorta programa(doPrograma, proxy.porta());
    TFuncoesFaturamento faturamentoDoPrograma{doPrograma.db()};
    qv::contrato::TFaturamentoContrato pelaProxy(doPrograma.db(), faturamentoDoPrograma,
                                                 [](const QString&, const QString&) { return true; });
    using Momento = qv::test::CorteNoCommit::Momento;
    for (const Momento momento : {Momento::DepoisDoCommit, Momento::AntesDoCommit}) {
        SCOPED_TRACE(momento == Momento::DepoisDoCommit ? "commit reached the server" : "the commit never took effect");
        const std::int64_t contrato = novoContrato(3, QDate(2026, 3, 10), 5, 30000);
        {
            const qv::test::CorteNoCommit corte(banco.alvo(), proxy, QStringLiteral("FAT_MOVTO_ITEM"), momento);
            programa.reconectar();
            if (momento == Momento::DepoisDoCommit) {
                const TResultadoGeracao r = pelaProxy.gerarPeriodo(nullptr, contrato);
                EXPECT_EQ(r, TResultadoGeracao::GeradoAposQueda);
                EXPECT_EQ(qv::contrato::mensagem(r), QStringLiteral("A conexão com o banco de dados foi perdida e foi "
                                                                    "restabelecida. A operação foi gravada."));
            } else {
                try {
                    pelaProxy.gerarPeriodo(nullptr, contrato);
                    ADD_FAILURE() << "the cut went unnoticed";
                } catch (const std::exception& erro) {
                    EXPECT_EQ(qv::textoFalha(erro), QStringLiteral("A conexão com o banco de dados foi perdida e foi "
                                                                   "restabelecida. Repita a operação."));
                }
                EXPECT_TRUE(faturas(contrato).isEmpty());
                EXPECT_EQ(pelaProxy.gerarPeriodo(nullptr, contrato), TResultadoGeracao::Gerado);
            }
            EXPECT_TRUE(corte.cortou());
        }
        EXPECT_EQ(faturas(contrato), QStringList{QStringLiteral("2026-03-10|250,00|101|1|1")});
    }
}

TEST_F(FaturamentoContratoTest, RefusalsWriteNoBilling)
{
    struct Caso {
        const char* nome;
        int forma;
        QDate inicio;
        int dia;
        std::int64_t centavos;
        bool direito;
        TResultadoGeracao esperado;
    };
    const Caso casos[] = {
        {"no right", 3, QDate(2026, 3, 10), 5, 30000, false, TResultadoGeracao::SemDireito},
        {"credit form", 2, QDate(2026, 3, 10), 5, 30000, true, TResultadoGeracao::NaoPeriodo},
        {"zero value", 3, QDate(2026, 3, 10), 5, 0, true, TResultadoGeracao::ValorZerado},
        {"no day left", 3, QDate(2026, 3, 31), 1, 30000, true, TResultadoGeracao::SemDias},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::int64_t contrato = novoContrato(c.forma, c.inicio, c.dia, c.centavos);
        EXPECT_EQ(servico(c.direito).gerarPeriodo(nullptr, contrato), c.esperado);
        EXPECT_TRUE(faturas(contrato).isEmpty());
    }
    EXPECT_EQ(qv::contrato::mensagem(TResultadoGeracao::ValorZerado),
              QStringLiteral("Para gerar o faturamento o valor do contrato deve ser maior que zero."));
    const std::int64_t diaInvalido = novoContrato(3, QDate(2026, 3, 10), 0, 30000);
    EXPECT_THROW(servico().gerarPeriodo(nullptr, diaInvalido), std::invalid_argument);
    EXPECT_TRUE(faturas(diaInvalido).isEmpty());
}

TEST_F(FaturamentoContratoTest, InTheCallersTransactionItGoesWithItsRollback)
{
    const std::int64_t contrato = novoContrato(3, QDate(2026, 3, 10), 5, 10000);
    {
        qv::fb::Transaction trans(*helper.getDatabase());
        trans.start();
        EXPECT_EQ(servico().gerarPeriodo(&trans, contrato), TResultadoGeracao::Gerado);
        trans.rollback();
    }
    EXPECT_TRUE(faturas(contrato).isEmpty());
    qv::fb::Transaction trans(*helper.getDatabase());
    trans.start();
    EXPECT_EQ(servico().gerarPeriodo(&trans, contrato), TResultadoGeracao::Gerado);
    trans.commit();
    EXPECT_EQ(faturas(contrato), QStringList{QStringLiteral("2026-03-10|83,33|101|1|1")});
}

}  // namespace
