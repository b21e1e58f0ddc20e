#include "report_fixtures.h"

#include "platform/report/prepared_report.h"
#include "tests/support/widget_app.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::report;
using namespace qv::report::test;
using qv::fb::Row;

class ReportLayout : public ::testing::Test {
protected:
    void SetUp() override { qv::test::widgetApp(); }
};

std::vector<Row> concat(std::vector<Row> a, const std::vector<Row>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct BreakCase {
    const char* name;
    std::vector<Row> rows;
    double detailHeight;
    QStringList groups;
    const char* expected;  // one line per page
};

TEST_F(ReportLayout, BreaksPagesAroundGroupsAndKeepsTotals)
{
    const BreakCase cases[] = {
        {"one page", groupRows("A", 2), 10, {"GRUPO"},
         "T|C|G:A|D:1|D:2|F:0,20/2|S:0,20/2|Z:0,20|P:1/1"},
        {"column header repeats; totals run across the break", groupRows("A", 11), 10, {"GRUPO"},
         "T|C|G:A|D:1|D:2|D:3|D:4|D:5|D:6|D:7|D:8|D:9|P:1/2\n"
         "C|D:10|D:11|F:1,10/11|S:1,10/11|Z:1,10|P:2/2"},
        {"a group header moves to the next page with its first row",
         concat(groupRows("A", 8), groupRows("B", 1, 9)), 10, {"GRUPO"},
         "T|C|G:A|D:1|D:2|D:3|D:4|D:5|D:6|D:7|D:8|F:0,80/8|P:1/2\n"
         "C|G:B|D:9|F:0,10/1|S:0,90/9|Z:0,90|P:2/2"},
        {"a band ending on the footer's edge stays; the next one moves", groupRows("A", 7), 14, {"GRUPO"},
         "T|C|G:A|D:1|D:2|D:3|D:4|D:5|D:6|D:7|P:1/2\n"
         "C|F:0,70/7|S:0,70/7|Z:0,70|P:2/2"},
        {"no rows: headers and zero totals", {}, 10, {"GRUPO"}, "T|C|S:0,00/0|Z:0,00|P:1/1"},
        {"an outer change closes the inner group although its value repeats",
         concat(concat(groupRows("A", 1, 1, "x"), groupRows("A", 1, 2, "y")), groupRows("B", 1, 3, "y")), 10,
         {"GRUPO", "SUB"},
         "T|C|G:A|G:x|D:1|F:0,10/1|G:y|D:2|F:0,10/1|F:0,20/2|G:B|G:y|D:3|F:0,10/1|F:0,10/1|S:0,30/3|Z:0,30|P:1/1"},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedReport prepared = pagedReport(c.rows, c.detailHeight, c.groups).prepare();
        EXPECT_EQ(bandTexts(prepared).toStdString(), c.expected);
    }
}

TEST_F(ReportLayout, SumsAreExactOverManyRows)
{
    std::vector<Row> rows;
    for (int i = 0; i < 1000; ++i) rows.push_back({"A", "x", i, *qv::Currency::parse("0.01")});
    Report r = pagedReport(rows);
    const PreparedReport prepared = r.prepare();
    const PreparedPage& last = prepared.pages.back();
    ASSERT_GE(last.bands.size(), 2u);
    EXPECT_EQ(last.bands[last.bands.size() - 2].items[0].text, QStringLiteral("Z:10,00"));
}

// Title with a logo, page header, two sections (one grouped, one of stretching notes),
// summary and a page footer; fixed print time and variables.
Report smallReport()
{
    Report r;
    r.page.size = QPageSize::A6;
    r.setPrintTime(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    r.setVariable("nm_sistema", "Quadrivo(V-1.3.8.5)");
    r.setVariable("de_empresa", "Estacionamento Central");

    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    r.title.height = 12;
    r.title.image({0, 0, 20, 10}, logo);
    r.title.text({22, 0, 63, 6}, "Relatório de teste", {.pointSize = 10, .bold = true});
    r.title.text({22, 6, 63, 4}, "Emissão: " + printTime());
    r.pageHeader.height = 5;
    r.pageHeader.text({0, 0, 85, 5}, var("DE_EMPRESA"));
    r.pageFooter.height = 5;
    r.pageFooter.line({0, 0, 85, 0});
    r.pageFooter.text({0, 1, 50, 4}, var("nm_sistema"));
    r.pageFooter.text({50, 1, 35, 4}, pageNumber() + " de " + totalPages(), {.align = Qt::AlignRight});

    Section& billing = r.addSection(memoryRows(
        {"TIPO", "NM_PRODUTO", "VL_TOTAL"},
        {{"AVULSO", "Estacionamento rotativo com um nome de produto bem comprido", *qv::Currency::parse("1234.5")},
         {"AVULSO", "Pernoite", *qv::Currency::parse("30")},
         {"POS", "Convênio", *qv::Currency::parse("7.25")}}));
    billing.header.height = 6;
    billing.header.text({0, 0, 85, 6}, "Fechamento do faturamento", {.bold = true});
    billing.columnHeader.height = 5;
    billing.columnHeader.text({0, 0, 55, 5}, "Descrição");
    billing.columnHeader.text({55, 0, 30, 5}, "Valor", {.align = Qt::AlignRight});
    Group& tipo = billing.addGroup("TIPO");
    tipo.header.height = 5;
    tipo.header.text({0, 0, 85, 5}, "Tipo: " + field("tipo"));
    tipo.footer.height = 5;
    tipo.footer.text({0, 0, 85, 5}, "Sub-Total : " + sum("VL_TOTAL", "%2.2m"), {.align = Qt::AlignRight});
    billing.detail.height = 5;
    billing.detail.text({0, 0, 55, 5}, field("NM_PRODUTO"), {.stretch = true});
    billing.detail.text({55, 0, 30, 5}, field("VL_TOTAL", "%2.2m"), {.align = Qt::AlignRight});
    billing.footer.height = 5;
    billing.footer.text({0, 0, 85, 5}, "Total: " + sum("VL_TOTAL", "#,##0.00") + " em " + count() + " itens");

    const QString longNote =
        QStringLiteral("Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.");
    std::vector<Row> notes;
    for (int i = 0; i < 9; ++i) notes.push_back({QDateTime(QDate(2026, 12, 17), QTime(8 + i, 0)), longNote});
    Section& notesSection = r.addSection(memoryRows({"DH_OBSERVACAO", "TX_OBSERVACAO"}, notes));
    notesSection.header.height = 6;
    notesSection.header.text({0, 0, 85, 6}, "Anotações", {.bold = true});
    notesSection.detail.height = 5;
    notesSection.detail.text({0, 0, 25, 5}, field("DH_OBSERVACAO", "dd/mm/yyyy hh:nn"));
    notesSection.detail.text({25, 0, 60, 5}, field("TX_OBSERVACAO"), {.stretch = true});

    r.summary.height = 6;
    r.summary.text({0, 1, 85, 5}, "Total geral: " + sum("VL_TOTAL", "%2.2m"), {.bold = true});
    return r;
}

TEST_F(ReportLayout, SmallReportReadsBackAsText)
{
    const QString expected = QString::fromUtf8(R"(page 1/2
   0.0  12.0 title         [imagem] | Relatório de teste | Emissão: 17/12/2026 09:30
  12.0   5.0 pageHeader    Estacionamento Central
  17.0   6.0 sectionHeader Fechamento do faturamento
  23.0   5.0 columnHeader  Descrição | Valor
  28.0   5.0 groupHeader   Tipo: AVULSO
  33.0   6.6 detail        Estacionamento rotativo com um nome de produto bem comprido | R$ 1.234,50
  39.6   5.0 detail        Pernoite | R$ 30,00
  44.6   5.0 groupFooter   Sub-Total : R$ 1.264,50
  49.6   5.0 groupHeader   Tipo: POS
  54.6   5.0 detail        Convênio | R$ 7,25
  59.6   5.0 groupFooter   Sub-Total : R$ 7,25
  64.6   5.0 sectionFooter Total: 1.271,75 em 3 itens
  69.6   6.0 sectionHeader Anotações
  75.6   9.8 detail        17/12/2026 08:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  85.4   9.8 detail        17/12/2026 09:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  95.2   9.8 detail        17/12/2026 10:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
 105.1   9.8 detail        17/12/2026 11:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
 123.0   5.0 pageFooter    Quadrivo(V-1.3.8.5) | 1 de 2
page 2/2
   0.0   5.0 pageHeader    Estacionamento Central
   5.0   9.8 detail        17/12/2026 12:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  14.8   9.8 detail        17/12/2026 13:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  24.7   9.8 detail        17/12/2026 14:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  34.5   9.8 detail        17/12/2026 15:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  44.4   9.8 detail        17/12/2026 16:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  54.2   6.0 summary       Total geral: R$ 1.271,75
 123.0   5.0 pageFooter    Quadrivo(V-1.3.8.5) | 2 de 2
)");
    EXPECT_EQ(toText(smallReport().prepare()).toStdString(), expected.toStdString());
}

}  // namespace
