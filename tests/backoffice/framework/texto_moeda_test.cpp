#include "backoffice/framework/texto_moeda.h"

#include <gtest/gtest.h>

namespace {

using qv::Currency;

TEST(TextoMoeda, ShownGroupedWithTwoDecimals)
{
    const struct {
        Currency valor;
        const char* texto;
    } casos[] = {
        {Currency(), "0,00"},
        {Currency::fromCents(5), "0,05"},
        {Currency::fromCents(99999), "999,99"},
        {Currency::fromCents(100000), "1.000,00"},
        {Currency::fromCents(123456789), "1.234.567,89"},
        {Currency::fromRaw(12345), "1,23"},   // 1,2345 rounded
        {Currency::fromRaw(12355), "1,24"},
        {Currency::fromCents(-123456), "-1.234,56"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(qv::formatarMoeda(c.valor), QString::fromUtf8(c.texto));
    }
}

TEST(TextoMoeda, ReadsOnlyTheBrazilianForm)
{
    const struct {
        const char* texto;
        std::optional<Currency> valor;
    } casos[] = {
        {"0", Currency()},
        {"12", Currency::fromInt(12)},
        {" 12,5 ", Currency::fromCents(1250)},
        {"12,05", Currency::fromCents(1205)},
        {"1234,56", Currency::fromCents(123456)},
        {"1.234,56", Currency::fromCents(123456)},
        {"1.234", Currency::fromInt(1234)},
        {"1.234.567", Currency::fromInt(1234567)},
        {"12.50", std::nullopt},    // a dot is never the decimal separator
        {"1.23", std::nullopt},
        {"12,345", std::nullopt},   // at most two decimals
        {"1234.567,00", std::nullopt},
        {"-5,00", std::nullopt},
        {"", std::nullopt},
        {",50", std::nullopt},
        {"R$ 5", std::nullopt},
        {"5,", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(qv::lerMoeda(QString::fromUtf8(c.texto)), c.valor);
    }
    // What is shown reads back as the same amount.
    for (const Currency v : {Currency::fromCents(1), Currency::fromCents(100000), Currency::fromCents(987654321)})
        EXPECT_EQ(qv::lerMoeda(qv::formatarMoeda(v)), v);
}

}  // namespace
