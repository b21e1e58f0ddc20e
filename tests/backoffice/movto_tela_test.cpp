#include "backoffice/fm_cad_voran_movto.h"
#include "backoffice/fm_pagamento.h"
#include "services/cash_prompts.h"
#include "services/un_BaixaSaida.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesCaixa.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_MovtoManual.h"
#include "services/un_SaidaTerminal.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/widget_app.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

using qv::Currency;

// Nothing in these tests asks the register prompts anything.
class SemPrompts : public TCaixaPrompts {
public:
    bool confirmar(const QString&) override { return false; }
    void avisar(const QString&) override {}
    QString abrirCaixaOperador(std::int64_t) override { return {}; }
    bool novaAnotacao(const QString&) override { return false; }
    bool gravarAnotacao(const QString&, const QString&, bool) override { return false; }
};

void gravarTela(QWidget& janela, const QString& nome)
{
    const QString pasta = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/../screens");
    QDir().mkpath(pasta);
    EXPECT_TRUE(janela.grab().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png")));
}

class MovtoTelaTest : public qv::test::CadastroTest {
protected:
    MovtoTelaTest()
    {
        qv::test::widgetApp();
        const std::int64_t usuario = idLogado.toLongLong();
        const auto id = [this](const char* gerador) {
            return banco().scalar(QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(gerador)))->asInt64();
        };
        const std::int64_t geral = id("GEN_FIN_CAIXA_ID");
        banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                    "values (%1, %2, current_timestamp, 1)").arg(geral).arg(usuario));
        banco().exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, "
                                    "SEG_USUARIO_ID, GEN_SITUACAO_ID) values (%1, %2, current_timestamp, 0, %3, 1)")
                         .arg(id("GEN_FIN_CAIXAOPERADOR_ID")).arg(geral).arg(usuario));
        const std::int64_t produto = id("GEN_FAT_PRODUTO_ID");
        banco().exec(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                                    "values (%1, 'ESTACIONAMENTO', 1, 2)").arg(produto));
        const QString tabela = banco().db().getGenerator(QStringLiteral("VORAN_TABELAPRECO"));
        banco().exec(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, "
                                    "NU_CONVENIO, FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) "
                                    "values ('%1', 'ROTATIVO', 0, 0, 0, %2, 1, 1)")
                         .arg(tabela).arg(produto));
        // 7.50 for the whole day.
        banco().exec(QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, VL_TABPRECOHORARIO, "
                                    "HR_INICIO, HR_FIM, FK_CATEGORIA, FL_STATUS, FIN_PLCONTA_ID, FL_TOLERANCIA) "
                                    "values ('%1', 'DIARIA', 7.5, '00:00', '23:59', '%2', 0, 2, 0)")
                         .arg(banco().db().getGenerator(QStringLiteral("VORAN_TABPRECOHORARIO")), tabela));
        movto = banco().db().getGenerator(QStringLiteral("VORAN_MOVTO"));
        banco().exec(QStringLiteral("insert into VORAN_MOVTO (ID, HANDLE25, FK_EMPRESA, DE_PLACA, DH_ENTRADA, DH_SAIDA, "
                                    "FK_CATEGORIA, FK_SITUACAO, FL_STATUS, FL_INTEGRACAO) values (gen_id(GEN_VORAN_MOVTO_ID, 1), "
                                    "'%1', 'i000000000000000000000001', 'ABC1234', '2026-03-04 10:00:00', "
                                    "'2026-03-05 12:30:07', '%2', 'i000000000000000000000001', 0, 1)")
                         .arg(movto, tabela));
    }

    TDependenciasMovto dependencias(std::function<bool(const std::vector<qv::PaymentMethod>&, qv::PaymentGrid&)> pagar)
    {
        return {manual, [this] { return consulta.formasPagamento(); }, std::move(pagar)};
    }

    qint64 contar(const QString& sql) { return banco().count(sql); }

    QString movto;
    SemPrompts prompts;
    TFuncoesAcesso acesso{banco().db(), instalacao.funcoes()};
    TQVP_FuncoesVORAN voran{banco().db(), instalacao.funcoes(), parametros, acesso};
    TFuncoesFinanceiro financeiro{banco().db(), parametros, prompts, [this] { return idLogado.toLongLong(); }};
    TFuncoesFaturamento faturamento{banco().db()};
    TFuncoesCaixa caixa{banco().db(), parametros, prompts};
    qv::terminal::TBaixaSaida baixa{banco().db(), parametros, financeiro, faturamento, caixa, acesso, voran};
    qv::terminal::TConsultaSaida consulta{banco().db()};
    qv::voran::TMovtoManual manual{banco().db(), financeiro, acesso, voran, baixa,
                                   [this](const QString& t, const QString& f) { return seg.permiteFuncao(t, f); },
                                   idLogado.toLongLong()};
};

TEST_F(MovtoTelaTest, BaixarTakesTheScriptedPaymentAndClosesTheMovement)
{
    std::vector<Currency> pedidos;
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal,
                                dependencias([&](const std::vector<qv::PaymentMethod>& formas, qv::PaymentGrid& g) {
                                    pedidos.push_back(g.due());
                                    return !formas.empty() && g.enter(formas.front(), g.due()) == qv::PaymentGrid::Outcome::Added;
                                }));
    ASSERT_TRUE(janela.GetSQL(movto));
    janela.show();
    QCoreApplication::processEvents();
    auto* baixar = janela.findChild<QPushButton*>(QStringLiteral("btnBaixar"));
    ASSERT_NE(baixar, nullptr);
    EXPECT_TRUE(baixar->isEnabled());
    EXPECT_EQ(janela.textoPermanencia(), QStringLiteral("1 d, 2 hr, 30 min e 7 segs"));
    gravarTela(janela, QStringLiteral("movto_aberto"));

    baixar->click();
    EXPECT_EQ(pedidos, std::vector<Currency>{Currency::fromCents(1500)});  // two passes over the day band
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where FK_SITUACAO = 'i000000000000000000000004' "
                                    "and FIN_MOVTO_ID is not null and VL_PAGO = 15")),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FIN_MOVTO_BAIXA")), 1);
    EXPECT_FALSE(baixar->isEnabled());  // reloaded closed
    EXPECT_EQ(presenter->shown().size(), 0u);
    gravarTela(janela, QStringLiteral("movto_baixado"));
}

TEST_F(MovtoTelaTest, CancelledPaymentOrMissingRightWritesNothing)
{
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal,
                                dependencias([](const std::vector<qv::PaymentMethod>&, qv::PaymentGrid&) { return false; }));
    ASSERT_TRUE(janela.GetSQL(movto));
    EXPECT_FALSE(janela.baixar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FIN_MOVTO")), 0);

    const std::int64_t caixaOperador = criarUsuario(QStringLiteral("caixa.sem.direito"), 2);
    logar(caixaOperador);
    EXPECT_FALSE(janela.baixar());
    EXPECT_EQ(textos().value(0), qv::voran::kMsgSemDireitoMovto);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where FK_SITUACAO = 'i000000000000000000000001'")), 1);
}

TEST_F(MovtoTelaTest, PaymentDialogConfirmsOnlyACoveredAmount)
{
    const std::vector<qv::PaymentMethod> formas{{1, QStringLiteral("Dinheiro"), 0, true}, {2, QStringLiteral("Cheque"), 1, false}};
    Tfrm_pagamento dialogo(formas, Currency::fromCents(1500));
    auto* grade = dialogo.findChild<QTableWidget*>(QStringLiteral("grdFormaPGTO"));
    ASSERT_NE(grade, nullptr);
    grade->item(0, 1)->setText(QStringLiteral("10,00"));
    EXPECT_FALSE(dialogo.confirmar());
    EXPECT_EQ(textos().value(0), QStringLiteral("Informe a forma de pagamento!"));
    grade->item(1, 1)->setText(QStringLiteral("5"));
    ASSERT_TRUE(dialogo.confirmar());
    EXPECT_EQ(dialogo.pagamentos().kept(), Currency::fromCents(1500));
    EXPECT_EQ(dialogo.pagamentos().rows().size(), 2u);
}

}  // namespace
