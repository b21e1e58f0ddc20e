#include "report_fixtures.h"

#include "platform/fb/dataset.h"
#include "tests/support/test_database.h"
#include "tests/support/widget_app.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::report;

// A fetched dataset feeds a section: fields found whatever their case, NUMERIC summed exactly,
// NULL shown empty and summed as nothing.
TEST(ReportDataSetRows, FeedsASectionFromTheDatabase)
{
    qv::test::widgetApp();
    qv::test::TempDatabase db;
    qv::fb::DataSet data(db.database());
    data.setSelectSql(QStringLiteral(
        "select cast('AVULSO' as varchar(11)) as TIPO, cast(12.34 as numeric(12,2)) as VL_TOTAL from rdb$database "
        "union all select 'AVULSO', 0.01 from rdb$database "
        "union all select 'POS', null from rdb$database"));
    data.open();

    Report r;
    Section& s = r.addSection(std::make_shared<DataSetRows>(data));
    Group& g = s.addGroup(QStringLiteral("tipo"));
    g.header.text({0, 0, 50, 5}, "G:" + field("Tipo"));
    g.footer.text({0, 0, 50, 5}, "F:" + sum("vl_total") + "/" + count());
    s.detail.text({0, 0, 50, 5}, "D:" + field("vl_total", "%2.2m"));
    s.footer.text({0, 0, 50, 5}, "S:" + sum("VL_TOTAL") + "/" + count());

    EXPECT_EQ(test::bandTexts(r.prepare()).toStdString(),
              "G:AVULSO|D:R$ 12,34|D:R$ 0,01|F:12,35/2|G:POS|D:|F:0,00/1|S:12,35/3");
}

}  // namespace
