/*
 * Tests the command list and the yard monitor against a real schema database, with the
 * administrator logged in by the fixture. Modal dialogs are answered by a step registered before
 * the call that opens them, since that call returns only once the dialog is closed. The monitor
 * test inserts three movements around the server's current day and follows them through the grid,
 * the preview and the text sent to a buffer printer.
 */
#include "core/un_QVFSegSistema.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/msgbox.h"
#include "services/un_ImpressaoRecibos.h"
#include "terminal/fm_CMD.h"
#include "terminal/fm_MonitoramentoPatio.h"
#include "terminal/fm_main.h"
#include "tests/services/acesso_fixture.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include "platform/ui/qt/editor_data.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

using qv::test::gravarTela;
using qv::test::noProximoDialogo;

class PatioMonitorTest : public qv::test::AcessoTest {
public:
    PatioMonitorTest()
    {
        // The application has to exist before a test builds its first widget. The login comes
        // after the system is chosen and gives seg the profile whose rights the command list
        // checks.
        qv::test::widgetApp();
        seg.setSistemaID(1);
        seg.login(QStringLiteral("ADMIN"), qv::test::SchemaDatabase::kSenhaAdmin);
    }

    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scoped{presenter};
    TQVFSecSistema seg{db()};
};

// Each button answers its command and closes; a profile without the right gets the refusal
// and no command.
TEST_F(PatioMonitorTest, CommandListAnswersAndItsRight)
{
    struct Caso {
        const char* botao;
        QString comando;
    };
    // Leaving by btnSair is expected to answer an empty command, the same answer a refusal gives
    // below; what tells the two apart is the message in the presenter.
    for (const Caso& c : {Caso{"btnPerdaCartao", Tfrm_main::kPerdaSmartCard},
                          Caso{"btnRevalidarCartao", Tfrm_main::kRevalidarSmartCard}, Caso{"btnSair", QString()}}) {
        SCOPED_TRACE(c.botao);
        bool fechou = false;
        noProximoDialogo([&](QWidget& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Quadrivo - Lista de Comando"));
            // Done in one pass of the three, and before the click, while the dialog is still open.
            if (QString::fromLatin1(c.botao) == QStringLiteral("btnSair")) gravarTela(d, QStringLiteral("fm_CMD"));
            auto* b = d.findChild<QPushButton*>(QLatin1String(c.botao));
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton);
            // Read right after the click, inside the step, so the button itself must have closed
            // the dialog.
            fechou = !d.isVisible();
        });
        EXPECT_EQ(fm_CMD::getCMD(seg, QStringLiteral("Quadrivo"), nullptr), c.comando);
        EXPECT_TRUE(fechou);
    }
    EXPECT_TRUE(presenter->shown().empty());

    const std::int64_t tela = seg.getIDTelaSistema(1, QStringLiteral("FRM_CMD_CAIXA"));
    const std::int64_t funcao = seg.getIDFuncaoTela(tela, QStringLiteral("FN_CMD_CAIXA_VISUALIZAR"));
    // Changes the function's situation for the logged-in profile. No dialog step is registered for
    // the next call, because the refusal must come before any dialog opens.
    ASSERT_TRUE(seg.atualizarSituacaoFuncaoPerfil(seg.PerfilID(), funcao, 5));
    EXPECT_EQ(fm_CMD::getCMD(seg, QStringLiteral("Quadrivo"), nullptr), QString());
    ASSERT_EQ(presenter->shown().size(), 1u);
    EXPECT_TRUE(presenter->shown()[0].text.startsWith(Tfrm_FormBase::kMsgSemPermissaoFuncao));
    // Puts the function back to 1, so the refusal does not stay behind in the database.
    seg.atualizarSituacaoFuncaoPerfil(seg.PerfilID(), funcao, 1);
}

// The monitor of the server's day: its grid, the preview and the printed text follow the
// choice.
TEST_F(PatioMonitorTest, MonitorListsPreviewsAndPrintsTheChosenDay)
{
    // The day comes from the database server, as the monitor's filter does; the local clock could
    // be on another date around midnight.
    const QDate hoje = hojeNoServidor();
    // Without an exit time an empty Value is bound to DH_SAIDA, which stands for a vehicle still
    // inside.
    const auto inserir = [](const char* placa, const QDateTime& entrada, std::optional<QDateTime> saida) {
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, "
                                "FL_STATUS, FK_EMPRESA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), :P, :E, :S, "
                                "'i000000000000000000000001', 0, 'i000000000000000000000001')"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_MOVTO"))},
                  {QStringLiteral("P"), QString::fromLatin1(placa)},
                  {QStringLiteral("E"), entrada},
                  {QStringLiteral("S"), saida ? qv::fb::Value(*saida) : qv::fb::Value()}});
    };
    // For today, MON0001 counts by its entry at 8:00 and MON0002 by its exit at 7:30, though it
    // entered the day before. MON0003 came and went yesterday and must not appear. Sorted by
    // entry, MON0002 (yesterday 22:00) comes before MON0001.
    inserir("MON0001", QDateTime(hoje, QTime(8, 0)), std::nullopt);
    inserir("MON0002", QDateTime(hoje.addDays(-1), QTime(22, 0)), QDateTime(hoje, QTime(7, 30)));
    inserir("MON0003", QDateTime(hoje.addDays(-1), QTime(9, 0)), QDateTime(hoje.addDays(-1), QTime(10, 0)));

    qv::test::ImpressoraBuffer impressora;
    impressora.impressora().ativar();
    // The callback receives a duration and returns at once, so a wait requested through it takes
    // no time in the test.
    TImpressaoRecibos impressao(impressora.impressora(), [](std::chrono::milliseconds) {});
    Tfrm_MonitoramentoPatio janela(db(), impressao);
    janela.show();
    auto* data = janela.findChild<qv::ui::EditorData*>(QStringLiteral("cxDtFiltro"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(), hoje);
    auto* grade = janela.findChild<QTableView*>(QStringLiteral("cxGrdDados"));

    bool previu = false;
    // Records that the dialog was the report preview and closes it; until then the click on
    // btnVisualizar does not return.
    noProximoDialogo([&](QWidget& d) {
        previu = d.objectName() == QStringLiteral("frxRelatorio");
        d.close();
    });
    QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("btnVisualizar")), Qt::LeftButton);
    EXPECT_TRUE(previu);
    ASSERT_EQ(grade->model()->rowCount(), 2);
    EXPECT_EQ(grade->model()->index(0, 2).data().toString(), QStringLiteral("MON0002"));  // by entry time
    const QString texto = qv::report::toText(janela.relatorio());
    EXPECT_TRUE(texto.contains(QStringLiteral("MON0001")) && texto.contains(QStringLiteral("MON0002"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Qtde: 2"))) << texto.toStdString();
    gravarTela(janela, QStringLiteral("fm_MonitoramentoPatio"));

    // The list is not refreshed by hand after the choice: printing alone must apply it. Of the two
    // rows, only MON0002 has an exit today, so the paper and the grid both drop to one.
    janela.findChild<QRadioButton*>(QStringLiteral("rbSomenteSaida"))->setChecked(true);
    QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("btnImprimir")), Qt::LeftButton);
    const auto trabalhos = impressora.trabalhos();
    // A single job also shows that the earlier preview sent nothing to the printer, and it guards
    // the index used below.
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_TRUE(trabalhos[0].contains("MONITORAMENTO DE PATIO(")) << trabalhos[0].toStdString();
    EXPECT_TRUE(trabalhos[0].contains("MON0002"));
    EXPECT_FALSE(trabalhos[0].contains("MON0001"));
    EXPECT_FALSE(trabalhos[0].contains("MON0003"));
    // The printed text pads the count, unlike the "Qtde: 2" of the preview, so the spaces are part
    // of the check.
    EXPECT_TRUE(trabalhos[0].contains("Qtde:    1"));
    EXPECT_EQ(grade->model()->rowCount(), 1);

    // A day without movements previews nothing.
    data->setData(hoje.addDays(-30));
    // None of the three movements touches that day. No dialog step is registered, so the click
    // must return by itself, with the grid emptied and no message shown.
    QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("btnVisualizar")), Qt::LeftButton);
    EXPECT_EQ(grade->model()->rowCount(), 0);
    EXPECT_TRUE(presenter->shown().empty());
}

}  // namespace
