/*
 * Drives the register closing screen through its own widgets and checks both what it shows and
 * what the database holds afterwards. The fixture seeds open register 7 with its notes and one
 * settled entry, and `tela` opens the screen on it with a buffer in place of a printer. Operator
 * answers are queued on `presenter` before the action that asks, and the messages shown are read
 * back through `textos()`. A second screen or a second connection plays the other station where a
 * closing has to compete for the same register.
 */
#include "backoffice/cash/fm_CaixaGeral.h"
#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LancamentoCaixa.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using qv::test::filho;
using qv::test::gravarTela;

using qv::Currency;

// Every test starts from the same register: opening amount 80,00, two notes, and one entry of
// 50,00 already settled in cash. The expected figures in the tests derive from these rows, so
// changing a seed value means recomputing them.
class FechamentoCaixaTelaTest : public qv::test::CadastroTest {
protected:
    static constexpr int kEsperaImpressao = 800;  // room for a loaded machine between the click and its return

    FechamentoCaixaTelaTest()
    {
        qv::test::widgetApp();
        impressora.impressora().ativar();
        const std::int64_t usuario = idLogado.toLongLong();
        banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                    "values (1, %1, current_timestamp, 1)").arg(usuario));
        // Register 7 opens with 80,00. The tests expect this amount in `lblSaldoInicial` alone; it
        // is not part of the total or of the stored closing amount.
        banco().exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                    "GEN_SITUACAO_ID) values (7, 1, current_timestamp, 80, %1, 1)").arg(usuario));
        banco().exec(QStringLiteral("insert into FIN_CAIXA_OBS (ID, FIN_CAIXAOPERADOR_ID, TX_OBSERVACAO, DH_OBSERVACAO, "
                                    "FL_AUTOMATICO, GEN_SITUACAO_ID) values (1, 7, 'Abertura automática', current_timestamp, 1, 1)"));
        // Dated one minute after the automatic note, so the two never tie. The notes grid lists
        // the newest first, which makes this note row 0 and the automatic one row 1;
        // `NotesTabKeepsSystemNotes` selects by those positions.
        banco().exec(QStringLiteral("insert into FIN_CAIXA_OBS (ID, FIN_CAIXAOPERADOR_ID, TX_OBSERVACAO, DH_OBSERVACAO, "
                                    "FL_AUTOMATICO, GEN_SITUACAO_ID) values (2, 7, 'Nota do operador', "
                                    "dateadd(1 minute to current_timestamp), 0, 1)"));
        // An entry with two apportionments, settled in cash with change.
        banco().exec(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                    "TP_LANCAMENTO, FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) "
                                    "values (70, 7, 0, current_timestamp, 'Lavagem', 1, 0, 101, 1)"));
        TLancamentoCaixa lancamento(banco().db());
        // The entry was inserted with value 0. These two apportionments, 30,00 and 20,00, are what
        // give it the 50,00 that the settlement below covers.
        EXPECT_TRUE(lancamento.incluirRateio(70, 6, Currency::fromCents(3000)).erro.isEmpty());
        EXPECT_TRUE(lancamento.incluirRateio(70, 7, Currency::fromCents(2000)).erro.isEmpty());
        qv::PaymentGrid grade(Currency::fromCents(5000));
        // 60,00 handed over for 50,00 leaves 10,00 of change, so a screen that summed the money
        // received instead of the money kept would show 60,00.
        grade.enter({1, QStringLiteral("Dinheiro"), 0, true}, Currency::fromCents(6000));
        EXPECT_EQ(lancamento.baixar(70, grade), QString());
    }

    // Builds the screen with the shortened print wait and loads `caixa` into it; an empty id means
    // no register. Tests fill `telas` and the hooks of `ambiente` before calling this.
    std::unique_ptr<Tfrm_FechamentoCaixa> tela(const QString& caixa)
    {
        auto t = std::make_unique<Tfrm_FechamentoCaixa>(ambiente, &impressora.impressora(), telas);
        t->setEsperaImpressao(kEsperaImpressao);
        t->abrirCaixa(caixa);
        return t;
    }

    QString texto(QWidget& w, const char* nome) { return filho<QLabel>(w, nome)->text(); }

    // Reads the open state from the close button and requires the two note buttons and the access
    // action to agree with it. A state change that forgets one of the four controls fails here,
    // whichever state the caller expects.
    bool estadoAberto(QWidget& w)
    {
        const bool fechar = filho<QPushButton>(w, "btnFecharCaixa")->isEnabled();
        EXPECT_EQ(filho<QPushButton>(w, "btnNovaAnotacao")->isEnabled(), fechar);
        EXPECT_EQ(filho<QPushButton>(w, "btnExcluirAnotacao")->isEnabled(), fechar);
        EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("actLancarAcesso"))->isEnabled(), fechar);
        return fechar;
    }

    // The screen receives the address of this printer. Each test holds its screen in a local,
    // which is destroyed before the fixture's members, so the pointer stays valid for the screen's
    // whole life.
    qv::test::ImpressoraBuffer impressora;
    TTelasFechamentoCaixa telas;
};

TEST_F(FechamentoCaixaTelaTest, ShowsTheFiguresAndClosesOnYes)
{
    int lancamentos = 0;
    // Stands in for the access screen: it counts the calls and checks that the id of the register
    // on screen is handed over.
    telas.lancarAcesso = [&](const QString& caixa) {
        EXPECT_EQ(caixa, QStringLiteral("7"));
        ++lancamentos;
        return true;
    };
    auto t = tela(QStringLiteral("7"));
    t->show();
    EXPECT_TRUE(estadoAberto(*t));
    EXPECT_EQ(texto(*t, "lblSaldoInicial"), QStringLiteral("80,00"));
    EXPECT_EQ(texto(*t, "lblReceitas"), QStringLiteral("50,00"));
    EXPECT_EQ(texto(*t, "lblDespesas"), QStringLiteral("0,00"));
    EXPECT_EQ(texto(*t, "lblTotal"), QStringLiteral("50,00"));
    EXPECT_TRUE(texto(*t, "lblFechamento").isEmpty());
    auto* contas = filho<QTableWidget>(*t, "grdContas");
    ASSERT_EQ(contas->rowCount(), 4);
    EXPECT_EQ(contas->item(0, 0)->text(), QStringLiteral("1 - Receita"));
    EXPECT_EQ(contas->item(1, 1)->text(), QStringLiteral("50,00"));
    auto* formas = filho<QTableWidget>(*t, "grdFormasPgto");
    // Cash line of the payment methods: 60,00 received less 10,00 of change.
    EXPECT_EQ(formas->item(0, 1)->text(), QStringLiteral("50,00")) << "cash net of change";
    EXPECT_EQ(filho<QTableWidget>(*t, "grdAnotacoes")->rowCount(), 2);

    t->findChild<QAction*>(QStringLiteral("actLancarAcesso"))->trigger();
    EXPECT_EQ(lancamentos, 1);

    // The preview text while open; then "Imprimir" rests while the printer works, without
    // holding the screen.
    auto* btnImprimir = filho<QPushButton>(*t, "btnImprimir");
    QElapsedTimer relogio;
    // The clock starts before the click so that it measures both ends of the wait: under 800 ms
    // when the click returns, and about 800 ms once the button is enabled again.
    relogio.start();
    QTest::mouseClick(btnImprimir, Qt::LeftButton);
    EXPECT_LT(relogio.elapsed(), kEsperaImpressao);
    ASSERT_EQ(impressora.trabalhos().size(), 1u);
    EXPECT_TRUE(impressora.trabalhos()[0].contains("FECHAMENTO DE CAIXA (PREVIA)"));
    EXPECT_FALSE(btnImprimir->isEnabled());
    // Called directly because a disabled button would swallow a click. This way the method's own
    // guard against a second print is exercised.
    t->imprimir();
    EXPECT_EQ(impressora.trabalhos().size(), 1u) << "a second print during the wait";
    // Keeps the event loop running while it polls; without it the end of the wait could not be
    // processed and the button would stay disabled.
    QTRY_VERIFY_WITH_TIMEOUT(btnImprimir->isEnabled(), 5000);
    // The 20 ms of slack allow for a timer that fires slightly early.
    EXPECT_GE(relogio.elapsed(), kEsperaImpressao - 20);

    // An entry settled after the screen loaded still counts in the stored figure.
    banco().exec(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                "TP_LANCAMENTO, FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) "
                                "values (71, 7, 5, current_timestamp, 'Tardio', 1, 0, 102, 1)"));
    // Written by SQL behind the screen's back, so the screen still shows 50,00. The entry carries
    // 102, the state a settlement leaves, and this apportionment matches its value of 5,00.
    banco().exec(QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
                                "values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), 71, 6, 5, 1)"));

    // The confirmation is asked inside the click below, so the answer must already be waiting.
    presenter->queueAnswer(qv::ui::mrYes);
    QTest::mouseClick(filho<QPushButton>(*t, "btnFecharCaixa"), Qt::LeftButton);
    EXPECT_TRUE(textos().contains(QStringLiteral("Confirma o fechamento do caixa?")));
    EXPECT_FALSE(t->caixaAberto());
    EXPECT_FALSE(estadoAberto(*t));
    EXPECT_FALSE(texto(*t, "lblFechamento").isEmpty());
    // 50,00 from the seeded entry plus 5,00 from the late one. The label and the stored amount
    // must agree, which requires the closing to compute from the database and not from the figures
    // loaded earlier.
    EXPECT_EQ(texto(*t, "lblTotal"), QStringLiteral("55,00"));
    EXPECT_EQ(banco().scalar(QStringLiteral("select VL_FECHAMENTO from FIN_CAIXAOPERADOR where ID = 7"))->asCurrency(),
              Currency::fromInt(55));
    gravarTela(*t, QStringLiteral("fechamento_caixa"));

    // Printing after the closing gives the final text: the same title, without the preview mark
    // that the first job carried.
    t->imprimir();
    ASSERT_EQ(impressora.trabalhos().size(), 2u);
    EXPECT_TRUE(impressora.trabalhos()[1].contains("FECHAMENTO DE CAIXA"));
    EXPECT_FALSE(impressora.trabalhos()[1].contains("(PREVIA)"));
}

TEST_F(FechamentoCaixaTelaTest, CloseNeedsTheRightAndHappensOnce)
{
    // Without the closing right nothing is asked and nothing is written.
    const std::int64_t idTela = seg.getIDTelaSistema(1, QStringLiteral("FRM_CAIXA_OPERADOR"));
    const std::int64_t fechar = seg.getIDFuncaoTela(idTela, QStringLiteral("FN_CAIXA_OPERADOR_FECHAR"));
    ASSERT_GT(fechar, 0);
    // The function is first linked to the administrator profile as released and then moved to
    // situation 5, under which the closing must stop before its question and leave `DH_FECHAMENTO`
    // null.
    seg.addFuncaoPerfil(TQVFSecSistema::kPerfilAdministrador, fechar, TQVFSecSistema::kSituacaoLiberado);
    seg.atualizarSituacaoFuncaoPerfil(TQVFSecSistema::kPerfilAdministrador, fechar, 5);
    auto semDireito = tela(QStringLiteral("7"));
    semDireito->fecharCaixa();
    EXPECT_FALSE(textos().contains(QStringLiteral("Confirma o fechamento do caixa?")));
    EXPECT_TRUE(banco().scalar(QStringLiteral("select DH_FECHAMENTO from FIN_CAIXAOPERADOR where ID = 7"))->isNull());
    // Gives the right back; otherwise the closings below would stop at the permission check and
    // never reach the race between the two screens.
    seg.atualizarSituacaoFuncaoPerfil(TQVFSecSistema::kPerfilAdministrador, fechar, TQVFSecSistema::kSituacaoLiberado);

    // Two screens on one register: the second close finds it closed and reloads.
    auto primeira = tela(QStringLiteral("7"));
    // Loaded while the register is still open, so this screen keeps believing it is open after the
    // other one closes it.
    auto segunda = tela(QStringLiteral("7"));
    presenter->queueAnswer(qv::ui::mrYes);
    primeira->fecharCaixa();
    // A marker amount. If the second closing wrote its own figure, 50,00 would replace this 1,00
    // and the last check would fail.
    banco().exec(QStringLiteral("update FIN_CAIXAOPERADOR set VL_FECHAMENTO = 1 where ID = 7"));
    presenter->clear();
    presenter->queueAnswer(qv::ui::mrYes);
    segunda->fecharCaixa();
    EXPECT_TRUE(textos().contains(QStringLiteral("Este caixa já foi fechado em outra estação. Os valores serão recarregados.")));
    EXPECT_FALSE(segunda->caixaAberto());
    EXPECT_EQ(banco().scalar(QStringLiteral("select VL_FECHAMENTO from FIN_CAIXAOPERADOR where ID = 7"))->asCurrency(),
              Currency::fromInt(1));
}

// A settlement at another station holds the register past the closing's wait: the screen says
// the register is in use there, never that it was closed, and it stays open.
TEST_F(FechamentoCaixaTelaTest, ARegisterHeldByASettlementIsInUseNotClosed)
{
    auto t = tela(QStringLiteral("7"));
    auto outro = base.attachAnother();
    qv::fb::Transaction baixa(*outro);
    // `with lock` holds the row until this transaction ends, as a settlement in progress would.
    // The closing runs on the same thread, so it has to give up by itself: the rollback comes
    // after it returns.
    qv::fb::firstRow(baixa, QStringLiteral("select ID from FIN_CAIXAOPERADOR where ID = 7 with lock"));
    presenter->clear();
    presenter->queueAnswer(qv::ui::mrYes);
    t->fecharCaixa();
    baixa.rollback();
    EXPECT_TRUE(textos().contains(QStringLiteral("O caixa está em uso em outra estação. Aguarde alguns instantes e tente novamente.")));
    EXPECT_FALSE(textos().contains(QStringLiteral("Este caixa já foi fechado em outra estação. Os valores serão recarregados.")));
    EXPECT_TRUE(t->caixaAberto());
    EXPECT_TRUE(banco().scalar(QStringLiteral("select DH_FECHAMENTO from FIN_CAIXAOPERADOR where ID = 7"))->isNull());
}

TEST_F(FechamentoCaixaTelaTest, NotesTabKeepsSystemNotes)
{
    auto t = tela(QStringLiteral("7"));
    auto* notas = filho<QTableWidget>(*t, "grdAnotacoes");
    ASSERT_EQ(notas->rowCount(), 2);
    notas->setCurrentCell(1, 0);  // the automatic one, older
    // Both calls act on the selected automatic note. Each shows its refusal and nothing else, so
    // no confirmation is asked before the refusal.
    t->excluirAnotacao();
    t->alterarAnotacao();
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Está é uma mensagem gerada pelo sistema e não pode ser excluido."),
                                     QStringLiteral("Está é uma mensagem gerada pelo sistema e não pode ser alterada.")}));
    presenter->clear();
    notas->setCurrentCell(0, 0);
    presenter->queueAnswer(qv::ui::mrYes);
    t->excluirAnotacao();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Confirma a exclusão do registro selecionado?")});
    EXPECT_EQ(notas->rowCount(), 1);
    // Deleting a note keeps its row and marks it with situation 2; it leaves the grid but not the
    // table.
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from FIN_CAIXA_OBS where ID = 2"))->asInt64(), 2);
}

TEST_F(FechamentoCaixaTelaTest, WithoutARegisterEverythingIsZeroAndClosed)
{
    // An empty id is a valid way to open the screen. It shows zeros and disabled controls, and
    // printing still produces a preview.
    auto t = tela(QString());
    EXPECT_FALSE(t->caixaAberto());
    EXPECT_FALSE(estadoAberto(*t));
    EXPECT_EQ(texto(*t, "lblTotal"), QStringLiteral("0,00"));
    EXPECT_TRUE(texto(*t, "lblOperador").isEmpty());
    t->imprimir();
    ASSERT_EQ(impressora.trabalhos().size(), 1u);
    EXPECT_TRUE(impressora.trabalhos()[0].contains("(PREVIA)"));
    EXPECT_TRUE(impressora.trabalhos()[0].contains("SEM ANOTACOES"));
}

}  // namespace

namespace {

// Checks the wiring from the general register: the callbacks made by `telasFechamento` must lead
// to the hooks in `ambiente`, with the register's id passed through unchanged.
TEST_F(FechamentoCaixaTelaTest, OpenedFromTheGeneralRegisterNoteAndAccessOpenTheProgramsScreens)
{
    QStringList chamadas;
    ambiente.novaAnotacaoCaixa = [&chamadas](const QString& caixa) {
        chamadas << QStringLiteral("nota ") + caixa;
        // Answers as a note screen left without saving; the call alone matters here.
        return false;
    };
    ambiente.lancarAcessoCaixa = [&chamadas](const QString& caixa) {
        chamadas << QStringLiteral("acesso ") + caixa;
        return true;
    };
    // Built after both hooks are in place and before the screen is created, replacing the
    // fixture's empty set of callbacks.
    telas = fm_CaixaGeral::telasFechamento(ambiente, instalacao.funcoes());
    const auto t = tela(QStringLiteral("7"));
    // Stops the test early if the controls are disabled, since clicking a disabled button or
    // triggering a disabled action does nothing.
    ASSERT_TRUE(estadoAberto(*t));
    filho<QPushButton>(*t, "btnNovaAnotacao")->click();
    t->findChild<QAction*>(QStringLiteral("actLancarAcesso"))->trigger();
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("nota 7"), QStringLiteral("acesso 7")}));
}

}  // namespace
