#include "platform/currency/currency.h"

#include <gtest/gtest.h>

using qv::Currency;

TEST(Currency, ParseAndFormat)
{
    struct Case { const char* name; const char* text; std::optional<std::int64_t> raw; };
    const Case cases[] = {
        {"integer", "12", 120000},
        {"comma decimal", "12,5", 125000},
        {"dot decimal", "-12.50", -125000},
        {"grouped pt-BR", "1.234,56", 12345600},
        {"grouped en", "1,234.56", 12345600},
        {"fifth decimal rounds up", "0,00005", 1},
        {"fifth decimal rounds down", "0,00004", 0},
        {"blanks trimmed", "  7,25 ", 72500},
        {"letters refused", "12a", std::nullopt},
        {"empty refused", "", std::nullopt},
        {"sign only refused", "-", std::nullopt},
        {"two decimal commas refused", "1,2,3.4,5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = Currency::parse(c.text);
        ASSERT_EQ(v.has_value(), c.raw.has_value());
        if (v) {
            EXPECT_EQ(v->raw(), *c.raw);
        }
    }
}

TEST(Currency, RoundingAndText)
{
    EXPECT_EQ(Currency::fromRaw(12345).toString(), "1,23");
    EXPECT_EQ(Currency::fromRaw(12350).toString(), "1,24");      // half away from zero
    EXPECT_EQ(Currency::fromRaw(-12350).toString(), "-1,24");
    EXPECT_EQ(Currency::fromRaw(-50).toString(2, '.'), "-0.01");
    EXPECT_EQ(Currency::fromCents(1975).toPlainString(), "19.75");
    EXPECT_EQ(Currency::fromInt(15).toPlainString(), "15");
    EXPECT_EQ((Currency::parse("0.1").value() + Currency::parse("0.2").value()).toPlainString(), "0.3");
    EXPECT_EQ(Currency::fromScaled(123456, 6).raw(), 1235);
    EXPECT_EQ(Currency::fromScaled(1250, 2).raw(), 125000);
}

TEST(Currency, Arithmetic)
{
    const Currency price = Currency::parse("3,33").value();
    EXPECT_EQ((price * 3).toString(), "9,99");
    EXPECT_EQ((Currency::fromInt(10).dividedBy(3)).raw(), 33333);
    EXPECT_EQ((Currency::parse("2,5").value() * Currency::parse("0,3333").value()).raw(), 8333);
    EXPECT_LT(Currency::fromInt(-1), Currency());
}
