/*
 * Checks the administration reports from the filter screen to the printed text. The fixture sets
 * the system number and the company name, the tests insert their rows by SQL, open a window on the
 * shared environment and run the preview, and the prepared report is then read back as plain text
 * with its columns split by " | ". Messages to the operator are collected by the presenter, so a
 * test can also require silence. Rows must be in place before the preview runs, since that is when
 * the report is built. The last test looks at the menu table alone.
 */
#include "manager/fm_relFINLancamentos.h"
#include "manager/fm_relVORANEstatisticaAcesso.h"
#include "manager/fm_relVORANFaturamentoDia.h"
#include "manager/fm_rel_credenciado.h"
#include "manager/menu_adm.h"
#include "platform/report/render.h"
#include "platform/report/report_preview.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include "platform/ui/qt/editor_data.h"
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using qv::test::filho;
using qv::test::pastaTelas;

// Adds to the shared fixture what the report windows need: the widget application, which Qt wants
// before any widget is built, a known company name and one reference day.
class RelatoriosAdmTelaTest : public qv::test::CadastroTest {
protected:
    RelatoriosAdmTelaTest()
    {
        qv::test::widgetApp();
        seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);
        // The statistics header prints this name, and the stays inserted below point at the same
        // company key, so the two must change together.
        banco().exec(QStringLiteral("update EMPRESA set NM_EMPRESA = 'Estacionamento Centro' "
                                    "where HANDLE25 = 'i000000000000000000000001'"));
    }

    TIdentidadeRelatorio identidade() { return identidadeRelatorio(instalacao.funcoes()); }

    // A stay of `segundos` leaving today at 10:00.
    void estadia(int id, int segundos, const char* total, bool veiculoContrato = false)
    {
        // The exit is fixed and the entry is counted back from it: 21631 seconds put the entry at
        // 03:59:29. A stay above 36000 seconds would start on the previous day.
        const QDateTime saida(hoje, QTime(10, 0));
        // The contract vehicle is either a quoted key or a bare null, which is why its quotes
        // travel with the value instead of standing in the statement.
        banco().exec(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, "
                                    "FK_EMPRESA, FL_STATUS, VL_TOTAL, FK_CONTRATO_VEICULO) values ('M%1', %1, 'ABC1234', "
                                    "'%2', '%3', 'i000000000000000000000004', 'i000000000000000000000001', 0, %4, %5)")
                         .arg(id)
                         .arg(saida.addSecs(-segundos).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                              saida.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QLatin1String(total),
                              veiculoContrato ? QStringLiteral("'V1'") : QStringLiteral("null")));
    }

    const QDate hoje = QDate::currentDate();
};

TEST_F(RelatoriosAdmTelaTest, StatisticsFilterThenPreviewWithTheLogoAndEveryClass)
{
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // The logo has to be on disk before the preview; it is what the [imagem] mark in the expected
    // header stands for. The folder is joined without a separator, so it must already end in one.
    ASSERT_TRUE(logo.save(instalacao.funcoes().getPathConfApplication() + QStringLiteral("logo.jpg"), "JPG"));
    // 1800 seconds is exactly 30 minutes and still belongs to the first class; 1831 falls in the
    // class up to one hour and 21631, just over six hours, in the last one. The fourth stay has a
    // contract vehicle and must be left out: 5 + 7.50 + 40 gives 52.50 over 3 stays, without the
    // 99.
    estadia(1, 1800, "5");
    estadia(2, 1831, "7.5");
    estadia(3, 21631, "40");
    estadia(4, 600, "99", true);

    Tfrm_relVORANEstatisticaAcesso tela(ambiente, identidade());
    tela.show();
    auto* paginas = filho<QTabWidget>(tela, "pgcRelatorio");
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tabFiltro"));
    // Both ends of the period start at today, which is why the preview below finds the 10:00 exits
    // without any date being typed.
    EXPECT_EQ(filho<qv::ui::EditorData>(tela, "dtInicio")->data(), hoje);
    EXPECT_EQ(filho<qv::ui::EditorData>(tela, "dtFinal")->data(), hoje);
    EXPECT_TRUE(tela.windowState() & Qt::WindowMaximized);
    tela.resize(1000, 700);
    tela.grab().save(pastaTelas() + QStringLiteral("/rel_estatistica_acesso_filtro.png"));

    filho<QPushButton>(tela, "btnVisualizar")->click();
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tabResultado"));
    const qv::report::PreparedReport& r = tela.preview().report();
    ASSERT_EQ(r.pageCount(), 1);
    const QString texto = qv::report::toText(r);
    // Classes without stays are expected too, as lines of zeros. The literals hold accented UTF-8
    // text, hence the conversion, and a miss prints the whole report.
    for (const char* esperado :
         {"[imagem] | Estatística de acesso | Estacionamento Centro | Emissão:", "Até 30 minutos | 1 | 5,00",
          "Até 1 hora | 1 | 7,50", "Até 2 horas | 0 | 0,00", "Até 6 horas  | 0 | 0,00", "Mais de 6 horas | 1 | 40,00",
          "Total: | 3 | 52,50", "Quadrivo(V-", "1 de 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    qv::report::renderPage(r, 0, 96).save(pastaTelas() + QStringLiteral("/rel_estatistica_acesso_pagina.png"));
    QCoreApplication::processEvents();
    tela.grab().save(pastaTelas() + QStringLiteral("/rel_estatistica_acesso_resultado.png"));
    EXPECT_TRUE(presenter->shown().empty());
}

TEST_F(RelatoriosAdmTelaTest, StartAfterEndIsToldAndLeavesTheResultEmpty)
{
    Tfrm_relVORANFaturamentoDia tela(ambiente, identidade());
    tela.show();
    filho<qv::ui::EditorData>(tela, "dtInicio")->setData(hoje.addDays(1));
    filho<QPushButton>(tela, "btnVisualizar")->click();
    EXPECT_EQ(tela.preview().report().pageCount(), 0);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("A data início deve ser anterior ou igual à data final.")});

    // No rows: the worksheet export writes nothing and says nothing.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("f.xls"));
    EXPECT_FALSE(tela.exportarXLS(arquivo));
    EXPECT_FALSE(QFile::exists(arquivo));
    // Still the one message about the dates, so the export added none of its own.
    EXPECT_EQ(textos().size(), 1);
}

TEST_F(RelatoriosAdmTelaTest, BillingByDayGroupsTheDayWithItsTotals)
{
    const QString agora = QDateTime(hoje, QTime(9, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Parents go in before the rows that refer to them: FIN_CAIXA, FIN_CAIXAOPERADOR and
    // FIN_MOVTO, then FAT_MOVTO, its items and the FAT_MOVTO_FIN row that joins both sides.
    banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                "values (1, %1, current_timestamp, 1)").arg(idLogado));
    banco().exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                "GEN_SITUACAO_ID) values (7, 1, current_timestamp, 0, %1, 1)").arg(idLogado));
    banco().exec(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, TP_LANCAMENTO, "
                                "FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) values (1, 7, 43.5, '%1', 'x', 1, 0, 102, 1)").arg(agora));
    banco().exec(QStringLiteral("insert into FAT_MOVTO (ID, DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID) values (1, '%1', 1, 1)").arg(agora));
    banco().exec(QStringLiteral("insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID) "
                                "values (1, 1, 1, 12.5, 3, 1)"));
    banco().exec(QStringLiteral("insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID) "
                                "values (2, 1, 2, 6, 1, 1)"));
    banco().exec(QStringLiteral("insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) values (1, 1, 1, 1)"));

    Tfrm_relVORANFaturamentoDia tela(ambiente, identidade());
    tela.show();
    filho<QPushButton>(tela, "btnVisualizar")->click();
    ASSERT_EQ(tela.preview().report().pageCount(), 1);
    const QString texto = qv::report::toText(tela.preview().report());
    const QString dia = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // The first item gives 3 x 12.50 = 37,50; with the second, 1 x 6.00, the day has quantity 4
    // and 43,50, the same value as the FIN_MOVTO row. A single day has sales, so the grand total
    // repeats the day's.
    for (const QString& esperado :
         {QStringLiteral("Faturamento por dia"), QStringLiteral("Operador: Todos"), QStringLiteral("Dia: ") + dia,
          QStringLiteral("Descrição | Qtde | PÓS | Avulso | Total"), QStringLiteral("ROTATIVO CARRO | 3 | 0,00 | 37,50 | 37,50"),
          QStringLiteral("Total do dia: | 4 | 0,00 | 43,50 | 43,50"), QStringLiteral("Total geral: | 4 | 0,00 | 43,50 | 43,50")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    qv::report::renderPage(tela.preview().report(), 0, 96).save(pastaTelas() + QStringLiteral("/rel_faturamento_dia_pagina.png"));

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("f.xls"));
    EXPECT_TRUE(tela.exportarXLS(arquivo));
    EXPECT_TRUE(QFile::exists(arquivo));
}

// The billing window as it runs its query: which cursor the program shows at that moment.
class FaturamentoDiaObservado : public Tfrm_relVORANFaturamentoDia {
public:
    using Tfrm_relVORANFaturamentoDia::Tfrm_relVORANFaturamentoDia;

    // Empty until the query runs, so a preview that never reached it cannot pass for one under the
    // busy cursor.
    std::optional<Qt::CursorShape> cursorDuranteConsulta;

protected:
    // Samples the cursor first and then hands over to the real query, whose report comes back
    // unchanged.
    std::optional<qv::report::Report> montarRelatorio() override
    {
        const QCursor* cursor = QApplication::overrideCursor();
        cursorDuranteConsulta = cursor ? cursor->shape() : Qt::ArrowCursor;
        return Tfrm_relVORANFaturamentoDia::montarRelatorio();
    }
};

TEST_F(RelatoriosAdmTelaTest, BillingByDayRunsUnderTheBusyCursor)
{
    FaturamentoDiaObservado tela(ambiente, identidade());
    tela.show();
    filho<QPushButton>(tela, "btnVisualizar")->click();
    EXPECT_EQ(tela.cursorDuranteConsulta, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RelatoriosAdmTelaTest, ClearButtonsEmptyTheirOwnFilterOnly)
{
    Tfrm_relFINLancamento tela(ambiente, identidade());
    tela.show();
    auto* conta = filho<QComboBox>(tela, "cbxPlanoConta");
    auto* operador = filho<QComboBox>(tela, "cbxOperador");
    // An empty list would ignore setCurrentIndex(0) and stay at -1, and the clearing below would
    // then prove nothing.
    ASSERT_GT(conta->count(), 0);
    ASSERT_GT(operador->count(), 0);
    EXPECT_EQ(conta->currentIndex(), -1);
    conta->setCurrentIndex(0);
    operador->setCurrentIndex(0);
    filho<QPushButton>(tela, "btnLimparPlanoConta")->click();
    EXPECT_EQ(conta->currentIndex(), -1);
    EXPECT_EQ(operador->currentIndex(), 0);
    filho<QPushButton>(tela, "btnLimparOperador")->click();
    EXPECT_EQ(operador->currentIndex(), -1);
}

TEST_F(RelatoriosAdmTelaTest, CredentialedDatesCountOnlyWhenFilledAndABadDateIsTold)
{
    // People 501 and 502 pair with records 1 and 2 of the loop through the %1 + 500 worked out by
    // the database.
    banco().exec(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                                "values ('P1', 501, 'Carlos', 0, 'I000000000000000000000001')"));
    banco().exec(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                                "values ('P2', 502, 'Daniela', 0, 'I000000000000000000000001')"));
    const QString ontem = hoje.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Record 1 was last used yesterday at 09:00, record 2 never. The first text brings its own
    // quotes so that the null can go in bare.
    for (const auto& [id, acesso] : {std::pair{1, QStringLiteral("'%1 09:00'").arg(ontem)}, std::pair{2, QStringLiteral("null")}}) {
        banco().exec(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, VL_CONTRATO, "
                                    "FAT_PRODUTO_ID, GEN_SITUACAO_ID) values (%1, %1 + 500, '%2', '%2 08:00', 5, 150, 1, 1)")
                         .arg(id)
                         .arg(ontem));
        banco().exec(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID, DT_INICIO, "
                                    "NU_ACESSOSSIMULTANEOS, DH_ULT_ACESSO, GEN_SITUACAO_ID) values (%1, %1 + 500, %1, 1, '%2', 1, %3, 1)")
                         .arg(id)
                         .arg(ontem, acesso));
        banco().exec(QStringLiteral("insert into VORAN_CONTRATO (ID, FAT_CONTRATO_ID, ACS_CREDENCIADO_ID) values (%1, %1, %1)").arg(id));
    }

    Tfrm_rel_credenciado tela(ambiente, identidade());
    tela.show();
    auto* de = filho<QLineEdit>(tela, "edtUltimoAcessoDe");
    auto* ate = filho<QLineEdit>(tela, "edtUltimoAcessoAte");
    EXPECT_EQ(de->text(), hoje.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(filho<QComboBox>(tela, "cbxCredenciado")->count(), 2);
    QCoreApplication::processEvents();
    tela.grab().save(pastaTelas() + QStringLiteral("/rel_credenciado_filtro.png"));

    // Runs the preview again on the current filter texts and lists the names found, in this fixed
    // order, so the result compares directly with an expected list.
    const auto nomes = [&] {
        tela.visualizar();
        const QString texto = qv::report::toText(tela.preview().report());
        QStringList achados;
        for (const char* nome : {"Carlos", "Daniela"})
            if (texto.contains(QLatin1String(nome))) achados << QLatin1String(nome);
        return achados;
    };
    // An empty text leaves that end of the period open. Yesterday's access is outside today to
    // today; with a start alone, a null access does not count; with neither date, both people
    // appear.
    const struct {
        const char* nome;
        QString de;
        QString ate;
        QStringList nomes;
    } casos[] = {
        {"today to today", hoje.toString(QStringLiteral("dd/MM/yyyy")), hoje.toString(QStringLiteral("dd/MM/yyyy")), {}},
        {"from yesterday only: never accessed left out", hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")), QString(),
         {QStringLiteral("Carlos")}},
        {"no dates", QString(), QString(), {QStringLiteral("Carlos"), QStringLiteral("Daniela")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        de->setText(caso.de);
        ate->setText(caso.ate);
        EXPECT_EQ(nomes(), caso.nomes);
    }
    // An empty result, as in the first case, brings no message either.
    EXPECT_TRUE(presenter->shown().empty());

    // A date no calendar has. The last preview listed both people, so zero pages also shows that
    // the old result was cleared.
    de->setText(QStringLiteral("31/02/2026"));
    tela.visualizar();
    EXPECT_EQ(tela.preview().report().pageCount(), 0);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Data inválida no campo \"De\": 31/02/2026 (use o formato dd/mm/aaaa).")});
}

TEST(MenuRelatoriosAdm, TheFiveReportsHaveTheirLaunchers)
{
    // Matched byte for byte against the menu's own paths, so a label changed there must be changed
    // here too.
    const char* caminhos[] = {"Relatório > Estacionamento > Acesso > Estatísca de acesso",
                              "Relatório > Estacionamento > Credenciado/Mensalista",
                              "Relatório > Faturamento > Faturamento por dia",
                              "Relatório > Faturamento > Pagantes do Período", "Relatório > Financeiro > Lançamentos"};
    for (const char* caminho : caminhos) {
        SCOPED_TRACE(caminho);
        bool achado = false;
        for (const auto& item : qv::adm::itensMenuAdm()) {
            if (qstrcmp(item.caminho, caminho) != 0) continue;
            achado = true;
            EXPECT_NE(item.lancador, nullptr);
        }
        EXPECT_TRUE(achado);
    }
}

}  // namespace
