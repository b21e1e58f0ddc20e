#include "platform/report/format.h"

#include <gtest/gtest.h>

namespace {

using qv::Currency;
using qv::fb::Value;
using qv::report::formatValue;

Value money(const char* text) { return Value(*Currency::parse(text)); }

struct FormatCase {
    const char* name;
    Value value;
    const char* pattern;
    const char* expected;
};

TEST(ReportFormat, ShowsValuesAsTheirPatternsAsk)
{
    const FormatCase cases[] = {
        {"grouped money", money("1234.5"), "#,##0.00", "1.234,50"},
        {"grouped millions", money("1234567.891"), "#,##0.00", "1.234.567,89"},
        {"grouped negative", money("-1234.5"), "#,##0.00", "-1.234,50"},
        {"zero keeps its mask", money("0"), "#,##0.00", "0,00"},
        {"half a cent rounds away from zero", money("0.005"), "#,##0.00", "0,01"},
        {"negative half a cent", money("-0.005"), "#,##0.00", "-0,01"},
        {"a negative that rounds to zero has no sign", money("-0.004"), "#,##0.00", "0,00"},
        {"ungrouped mask", money("1234.5"), "#0.00", "1234,50"},
        {"whole mask rounds", money("1234.5"), "0", "1235"},
        {"optional digits", money("0.5"), "#.##", ",5"},
        {"mask with a literal prefix", money("10"), "R$ #,##0.00", "R$ 10,00"},
        {"integer under a mask", Value(1500), "#,##0.00", "1.500,00"},
        {"money format", money("1234.5"), "%2.2m", "R$ 1.234,50"},
        {"negative money format", money("-5"), "%2.2m", "-R$ 5,00"},
        {"fixed format has no grouping", money("1234.5"), "%2.2f", "1234,50"},
        {"fixed format of a small value", money("0.1"), "%2.2f", "0,10"},
        {"fixed format pads to its width", money("1.5"), "%8.2f", "    1,50"},
        {"left-aligned width", money("1.5"), "%-6.1f", "1,5   "},
        {"general format of a count", Value(12), "%g", "12"},
        {"general format of a fraction", money("1.5"), "%g", "1,5"},
        {"general format of a double", Value(0.1), "%g", "0,1"},
        {"integer format with digits", Value(7), "%.3d", "007"},
        {"plain money", money("1234.5"), "", "1234,50"},
        {"plain integer", Value(42), "", "42"},
        {"text under a number mask stays text", Value("ABC-1234"), "#,##0.00", "ABC-1234"},
        {"null shows nothing", Value(), "#,##0.00", ""},
        {"date", Value(QDate(2026, 3, 5)), "dd/mm/yyyy", "05/03/2026"},
        {"mm after hh is minutes", Value(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))), "dd/mm/yyyy hh:mm:ss",
         "05/03/2026 14:07:09"},
        {"nn is minutes", Value(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))), "dd/mm/yyyy hh:nn", "05/03/2026 14:07"},
        {"month name", Value(QDate(2026, 3, 1)), "mmmm/yyyy", "março/2026"},
        {"short names", Value(QDate(2026, 3, 5)), "ddd, d mmm yy", "qui, 5 mar 26"},
        {"upper-case pattern", Value(QDate(2026, 12, 31)), "DD/MM/YYYY", "31/12/2026"},
        {"the zero date", Value(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), "dd/mm/yy hh:mm", "30/12/99 00:00"},
        {"plain date-time", Value(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), "", "02/01/2026 03:04:05"},
        {"time", Value(QTime(8, 5)), "hh:nn", "08:05"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.pattern)).toStdString(), c.expected);
    }
}

}  // namespace
