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

// Each detail row is told as it is laid out, in both passes; the callback can end the layout.
TEST_F(ReportLayout, ProgressIsToldRowByRowAndCanEndTheLayout)
{
    const Report report = pagedReport(groupRows("A", 11));
    QList<std::pair<int, int>> told;
    const PreparedReport prepared = report.prepare([&told](int done, int total) { told.append({done, total}); });
    EXPECT_EQ(prepared.pageCount(), 2);
    ASSERT_EQ(told.size(), 22);
    for (int i = 0; i < told.size(); ++i) EXPECT_EQ(told[i], std::make_pair(i + 1, 22));

    struct Stop {};
    int calls = 0;
    EXPECT_THROW(report.prepare([&calls](int done, int) {
        ++calls;
        if (done == 5) throw Stop{};
    }),
                 Stop);
    EXPECT_EQ(calls, 5);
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

TEST_F(ReportLayout, SmallReportReadsBackAsText)
{
    const QString expected = QString::fromUtf8(R"(page 1/2
   0.0  12.0 title         [imagem] | Relatório de teste | Emissão: 17/12/2026 09:30
  12.0   5.0 pageHeader    Estacionamento Central
  17.0   6.0 sectionHeader Fechamento do faturamento
  23.0   5.0 columnHeader  Descrição | Valor
  28.0   5.0 groupHeader   Tipo: AVULSO
  33.0   8.3 detail        Estacionamento rotativo com um nome de produto bem comprido | R$ 1.234,50
  41.3   5.0 detail        Pernoite | R$ 30,00
  46.3   5.0 groupFooter   Sub-Total : R$ 1.264,50
  51.3   5.0 groupHeader   Tipo: POS
  56.3   5.0 detail        Convênio | R$ 7,25
  61.3   5.0 groupFooter   Sub-Total : R$ 7,25
  66.3   5.0 sectionFooter Total: 1.271,75 em 3 itens
  71.3   6.0 sectionHeader Anotações
  77.3  11.6 detail        17/12/2026 08:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  88.8  11.6 detail        17/12/2026 09:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
 100.4  11.6 detail        17/12/2026 10:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
 123.0   5.0 pageFooter    Quadrivo(V-1.3.8.5) | 1 de 2
page 2/2
   0.0   5.0 pageHeader    Estacionamento Central
   5.0  11.6 detail        17/12/2026 11:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  16.6  11.6 detail        17/12/2026 12:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  28.1  11.6 detail        17/12/2026 13:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  39.7  11.6 detail        17/12/2026 14:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  51.2  11.6 detail        17/12/2026 15:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  62.8  11.6 detail        17/12/2026 16:00 | Cancela da saída 2 travou e foi liberada à mão; o técnico vem amanhã cedo ver o motor.
  74.4   6.0 summary       Total geral: R$ 1.271,75
 123.0   5.0 pageFooter    Quadrivo(V-1.3.8.5) | 2 de 2
)");
    EXPECT_EQ(toText(smallReport().prepare()).toStdString(), expected.toStdString());
}

}  // namespace
