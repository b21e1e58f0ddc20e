// Conversions between value kinds, as dataset fields and parameters use them.

#include "platform/fb/error.h"
#include "platform/fb/value.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using qv::Currency;
using qv::fb::Value;

TEST(ValueConversion, ReadsAcrossKinds)
{
    struct Case {
        const char* name;
        Value v;
        QString text;
        std::optional<qint64> whole;  // none: not a whole number
        Currency money;
        bool flag;
    } cases[] = {
        {"null reads as zero and empty", Value(), "", 0, Currency(), false},
        {"integer", Value(42), "42", 42, Currency::fromInt(42), true},
        {"money with comma", Currency::fromCents(1250), "12,5", 13, Currency::fromCents(1250), true},
        {"negative money rounds away from zero", Currency::fromCents(-250), "-2,5", -3, Currency::fromCents(-250), true},
        {"text number", Value("7"), "7", 7, Currency::fromInt(7), true},
        {"text amount", Value("1.234,56"), "1.234,56", std::nullopt, Currency::fromCents(123456), true},
        {"double", Value(2.5), "2,5", 3, Currency::fromCents(250), true},
        {"boolean", Value(true), "True", 1, Currency::fromInt(1), true},
        {"zero", Value(0), "0", 0, Currency(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.v.asString());
        if (c.whole) {
            EXPECT_EQ(*c.whole, c.v.asInt64());
        } else {
            EXPECT_THROW(c.v.asInt64(), qv::fb::Error);
        }
        EXPECT_EQ(c.money, c.v.asCurrency());
        EXPECT_EQ(c.flag, c.v.asBoolean());
    }
}

TEST(ValueConversion, DatesFromValuesAndTexts)
{
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 30));
    EXPECT_EQ(QStringLiteral("05/03/2024 12:30:00"), Value(noon).asString());
    EXPECT_EQ(QDate(2024, 3, 5), Value(noon).asDate());
    EXPECT_EQ(QTime(12, 30), Value(noon).asTime());
    EXPECT_EQ(noon, Value("05/03/2024 12:30").asDateTime());
    EXPECT_EQ(QDate(2024, 3, 5), Value("2024-03-05").asDate());
    EXPECT_EQ(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), Value(QDate(2024, 3, 5)).asDateTime());
    EXPECT_TRUE(Value(QDate()).isNull());
}

TEST(ValueConversion, TextThatIsNoNumberOrDateThrows)
{
    EXPECT_THROW(Value("abc").asInt64(), qv::fb::Error);
    EXPECT_THROW(Value("1,5x").asCurrency(), qv::fb::Error);
    EXPECT_THROW(Value("32/13/2024").asDate(), qv::fb::Error);
    EXPECT_THROW(Value(qint64(1) << 40).asInteger(), qv::fb::Error);
    EXPECT_THROW(Value(QDate(2024, 1, 1)).asInt64(), qv::fb::Error);
}

TEST(ValueConversion, MatchesAcrossCompatibleKinds)
{
    struct Case {
        const char* name;
        Value a, b;
        bool caseInsensitive;
        bool same;
    } cases[] = {
        {"int and money", Value(1), Currency::fromInt(1), false, true},
        {"int and text", Value(12), Value("12"), false, true},
        {"money and differing money", Currency::fromCents(100), Currency::fromCents(101), false, false},
        {"text case", Value("Abc"), Value("aBC"), true, true},
        {"text case counts by default", Value("Abc"), Value("aBC"), false, false},
        {"date and date-time at midnight", QDate(2024, 1, 2), QDateTime(QDate(2024, 1, 2), QTime(0, 0)), false, true},
        {"null only matches null", Value(), Value(0), false, false},
        {"null and null", Value(), Value(), false, true},
        {"text that is no number", Value(1), Value("x"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.same, c.a.matches(c.b, c.caseInsensitive));
    }
}

}  // namespace
