#include "services/voran_contrato.h"

#include "tests/platform/ini/qstring_print.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using qv::Currency;
using namespace qv::contrato;

TEST(ValorProRata, MultipliesBeforeDividingAndRoundsToCents)
{
    struct Caso {
        std::int64_t centavos;
        int inicio;
        int vencimento;
        std::optional<std::int64_t> esperado;
    };
    const Caso casos[] = {
        {30000, 10, 5, 25000},  // 300 × 25 ÷ 30
        {10000, 10, 5, 8333},   // 100 × 25 ÷ 30 = 83,333…
        {20000, 10, 5, 16667},  // 166,666… rounds up
        {10000, 1, 1, 10000},   // a whole month
        {10000, 31, 2, 333},    // one day
        {10000, 31, 1, std::nullopt},  // no day left: no billing
        {0, 10, 5, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.centavos << " start " << c.inicio << " due " << c.vencimento);
        const auto valor = valorProRata(Currency::fromCents(c.centavos), c.inicio, c.vencimento);
        ASSERT_EQ(valor.has_value(), c.esperado.has_value());
        if (valor) {
            EXPECT_EQ(*valor, Currency::fromCents(*c.esperado));
        }
    }
}

TEST(ValorProRata, RefusesDaysOutsideTheMonth)
{
    for (const auto& [inicio, vencimento] : {std::pair{10, 0}, std::pair{10, 32}, std::pair{0, 5}, std::pair{32, 5}}) {
        SCOPED_TRACE(testing::Message() << inicio << "/" << vencimento);
        EXPECT_THROW(valorProRata(Currency::fromInt(300), inicio, vencimento), std::invalid_argument);
    }
}

TEST(ProximaValidade, NextMonthOnTheDueDayHeldToTheMonthsEnd)
{
    struct Caso {
        QDate faturamento;
        int vencimento;
        QDate esperado;
    };
    const Caso casos[] = {
        {QDate(2026, 1, 10), 31, QDate(2026, 2, 28)},
        {QDate(2028, 1, 10), 31, QDate(2028, 2, 28)},  // leap year: still the 28th
        {QDate(2028, 1, 10), 29, QDate(2028, 2, 28)},
        {QDate(2026, 3, 10), 31, QDate(2026, 4, 30)},
        {QDate(2026, 4, 30), 31, QDate(2026, 5, 31)},
        {QDate(2026, 12, 20), 5, QDate(2027, 1, 5)},  // across the year
        {QDate(2026, 1, 31), 15, QDate(2026, 2, 15)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.faturamento.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(proximaValidade(c.faturamento, c.vencimento), c.esperado);
    }
    EXPECT_THROW(proximaValidade(QDate(2026, 1, 10), 0), std::invalid_argument);
    EXPECT_THROW(proximaValidade(QDate(), 5), std::invalid_argument);
}

}  // namespace
