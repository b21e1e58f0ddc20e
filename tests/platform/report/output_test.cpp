#include "report_fixtures.h"

#include "platform/report/csv.h"
#include "platform/report/render.h"
#include "platform/report/report_preview.h"
#include "platform/ui/msgbox.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace qv::report;
using namespace qv::report::test;

class ReportOutput : public ::testing::Test {
protected:
    void SetUp() override { qv::test::widgetApp(); }
};

// Page objects of a PDF ("/Type /Page", not "/Pages").
int pdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

TEST_F(ReportOutput, PdfHoldsEveryPage)
{
    const PreparedReport prepared = pagedReport(groupRows("A", 50)).prepare();
    ASSERT_EQ(prepared.pageCount(), 5);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QList<std::pair<int, int>> told;
    writePdf(prepared, buffer, [&told](int done, int total) { told.append({done, total}); });
    const QByteArray pdf = buffer.data();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(pdfPageCount(pdf), 5);
    EXPECT_EQ(told, (QList<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}));
}

TEST_F(ReportOutput, PdfFileIsWrittenOrTheFailureNamed)
{
    QTemporaryDir dir;
    const PreparedReport prepared = pagedReport(groupRows("A", 2)).prepare();
    const QString path = dir.filePath(QStringLiteral("relatorio.pdf"));
    savePdf(prepared, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPageCount(file.readAll()), 1);

    const QString missing = dir.filePath(QStringLiteral("nao/existe/relatorio.pdf"));
    try {
        savePdf(prepared, missing);
        ADD_FAILURE() << "no error for a folder that does not exist";
    } catch (const ReportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(missing));
    }
}

TEST_F(ReportOutput, PrinterGetsThePagesOfItsRange)
{
    QTemporaryDir dir;
    const PreparedReport prepared = pagedReport(groupRows("A", 50)).prepare();
    struct RangeCase {
        const char* name;
        int from;
        int to;
        int expected;
    };
    const RangeCase cases[] = {{"all pages", 0, 0, 5}, {"pages 2 to 3", 2, 3, 2}, {"past the end", 4, 9, 2}};
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        QList<std::pair<int, int>> told;
        printReport(prepared, printer, [&told](int done, int total) { told.append({done, total}); });
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(pdfPageCount(file.readAll()), c.expected);
        // Each page printed is told, counted within the range.
        ASSERT_EQ(told.size(), c.expected);
        for (int i = 0; i < c.expected; ++i) EXPECT_EQ(told[i], std::make_pair(i, c.expected));
    }
}

TEST_F(ReportOutput, CsvHoldsTheDetailRowsAsShown)
{
    Report r;
    r.title.height = 10;
    r.title.text({0, 0, 100, 10}, "Relatório");
    Section& s = r.addSection(memoryRows({"DE_PLACA", "NM_ENTIDADE", "DH_ENTRADA", "VL_TOTAL"},
                                         {{"ABC1D23", "Ana; Filhos", QDateTime(QDate(2026, 12, 1), QTime(8, 5, 0)),
                                           *qv::Currency::parse("1234.5")},
                                          {"XYZ9876", "Posto \"Bom\"", QDateTime(), qv::Currency()}}));
    s.columnHeader.height = 5;
    s.columnHeader.text({0, 0, 20, 5}, "Placa").text({20, 0, 40, 5}, "Credenciado");
    s.columnHeader.text({60, 0, 30, 5}, "Entrada").text({90, 0, 20, 5}, "Total");
    s.columnHeader.line({0, 5, 110, 0});
    s.detail.height = 5;
    s.detail.text({0, 0, 20, 5}, field("DE_PLACA")).text({20, 0, 40, 5}, field("NM_ENTIDADE"));
    s.detail.text({60, 0, 30, 5}, field("DH_ENTRADA", "dd/mm/yyyy hh:mm:ss"));
    s.detail.text({90, 0, 20, 5}, field("VL_TOTAL", "#,##0.00"));
    s.footer.height = 5;
    s.footer.text({0, 0, 100, 5}, "Qtde: " + count());

    EXPECT_EQ(detailCsv(r).toStdString(),
              "Placa;Credenciado;Entrada;Total\r\n"
              "ABC1D23;\"Ana; Filhos\";01/12/2026 08:05:00;1.234,50\r\n"
              "XYZ9876;\"Posto \"\"Bom\"\"\";;0,00\r\n");
}

TEST_F(ReportOutput, PreviewPagesThroughAndZooms)
{
    ReportPreview preview;
    preview.resize(900, 700);
    const auto button = [&](const char* name) { return preview.findChild<QPushButton*>(QString::fromLatin1(name)); };
    const auto label = [&](const char* name) { return preview.findChild<QLabel*>(QString::fromLatin1(name)); };

    EXPECT_FALSE(button("btnImprimir")->isEnabled());
    EXPECT_FALSE(button("btnPdf")->isEnabled());
    EXPECT_FALSE(button("btnProxima")->isEnabled());

    Report r = pagedReport(groupRows("A", 20));
    r.page.size = QPageSize::A4;
    preview.setReport(r.prepare());
    ASSERT_EQ(preview.report().pageCount(), 1);
    r.page.size = QPageSize::A6;
    preview.setReport(r.prepare());
    ASSERT_EQ(preview.report().pageCount(), 3);
    EXPECT_EQ(label("lblPagina")->text(), QStringLiteral("Página 1 de 3"));
    EXPECT_TRUE(button("btnImprimir")->isEnabled());
    EXPECT_FALSE(button("btnAnterior")->isEnabled());

    button("btnProxima")->click();
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(label("lblPagina")->text(), QStringLiteral("Página 2 de 3"));
    button("btnUltima")->click();
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(button("btnProxima")->isEnabled());
    button("btnPrimeira")->click();
    EXPECT_EQ(preview.currentPage(), 0);

    const int width = label("lblFolha")->pixmap().width();
    button("btnZoomMais")->click();
    EXPECT_EQ(label("lblZoom")->text(), QStringLiteral("125%"));
    EXPECT_NEAR(label("lblFolha")->pixmap().width(), width * 1.25, 2);
    for (int i = 0; i < 10; ++i) button("btnZoomMais")->click();
    EXPECT_EQ(label("lblZoom")->text(), QStringLiteral("300%"));
    EXPECT_FALSE(button("btnZoomMais")->isEnabled());
    preview.setZoom(1.0);

    // A page taller than the view opens at its top and scrolls to its foot.
    r.page.size = QPageSize::A4;
    preview.setReport(r.prepare());
    preview.show();
    QCoreApplication::processEvents();
    auto* area = preview.findChild<QScrollArea*>(QStringLiteral("scrFolhas"));
    ASSERT_TRUE(area);
    EXPECT_EQ(label("lblFolha")->size(), label("lblFolha")->pixmap().deviceIndependentSize().toSize());
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    preview.setReport(r.prepare());
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_GE(label("lblPagina")->width(), label("lblPagina")->fontMetrics().horizontalAdvance(label("lblPagina")->text()));

    preview.setReport(smallReport().prepare());
    QCoreApplication::processEvents();
    EXPECT_TRUE(qv::test::gravarTela(preview, QStringLiteral("report_preview")));
}

TEST_F(ReportOutput, PreviewTellsWhyAPdfWasNotWritten)
{
    auto presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    const auto previous = qv::ui::setPresenter(presenter);
    ReportPreview preview;
    preview.setReport(pagedReport(groupRows("A", 2)).prepare());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nao/existe.pdf"));
    EXPECT_FALSE(preview.exportPdf(path));
    qv::ui::setPresenter(previous);
    ASSERT_EQ(presenter->shown().size(), 1u);
    EXPECT_EQ(presenter->shown()[0].kind, qv::ui::MsgKind::Error);
    EXPECT_TRUE(presenter->shown()[0].text.contains(path));
}

}  // namespace
