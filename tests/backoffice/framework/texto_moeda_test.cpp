/*
 * Checks the conversion between Currency and its Brazilian text in both directions. Formatting and
 * strict reading are tested on their own, then the reader for typed amounts, which gives either a
 * value or a reason for refusing it; that reason is what the two message functions turn into a
 * warning. Table rows are traced by their text, so a failure names the input.
 */
#include "backoffice/framework/texto_moeda.h"

#include <gtest/gtest.h>

namespace {

using qv::Currency;

TEST(TextoMoeda, ShownGroupedWithTwoDecimals)
{
    // fromCents counts hundredths and fromRaw ten-thousandths: fromRaw(12345) is 1,2345 and shows
    // as 1,23, while fromRaw(12355) is 1,2355 and rounds up to 1,24.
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
    // Dots may only group thousands, and once one is used every group needs its own: 1234.567,00
    // is refused. So 12.50 is read neither as 12,50 nor as 1250. A comma needs a digit on both
    // sides, and surrounding spaces are ignored.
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

// Nothing typed is dropped or rounded on the way: an amount is read whole or refused with
// the reason its field tells.
TEST(TextoMoeda, TypedAmountIsReadWholeOrRefusedWithItsReason)
{
    using qv::TRecusaMoeda;
    const struct {
        const char* texto;
        bool negativo;  // a screen where a negative amount means something
        std::optional<Currency> valor;
        TRecusaMoeda recusa;
    } casos[] = {
        {"1.000,00", false, Currency::fromInt(1000), TRecusaMoeda::Nenhuma},
        {"10,00\n", false, Currency::fromInt(10), TRecusaMoeda::Nenhuma},
        {"0001,5", false, Currency::fromCents(150), TRecusaMoeda::Nenhuma},
        {"9.999.999.999,99", false, Currency::fromCents(999999999999), TRecusaMoeda::Nenhuma},
        {"10000000000", false, std::nullopt, TRecusaMoeda::Maior},
        {"99999999999999", false, std::nullopt, TRecusaMoeda::Maior},
        {"99999999999999999999999", false, std::nullopt, TRecusaMoeda::Maior},
        {"-99999999999999", true, std::nullopt, TRecusaMoeda::Maior},
        {"12,345", false, std::nullopt, TRecusaMoeda::Decimais},
        {"0,001", false, std::nullopt, TRecusaMoeda::Decimais},
        {"-5", false, std::nullopt, TRecusaMoeda::Negativo},
        {"-0", false, std::nullopt, TRecusaMoeda::Negativo},
        {"-5", true, Currency::fromInt(-5), TRecusaMoeda::Nenhuma},
        {"-1.000,50", true, Currency::fromCents(-100050), TRecusaMoeda::Nenhuma},
        {"1e9", false, std::nullopt, TRecusaMoeda::Forma},
        {"1,000.00", false, std::nullopt, TRecusaMoeda::Forma},
        {"+5", true, std::nullopt, TRecusaMoeda::Forma},
        {"-", true, std::nullopt, TRecusaMoeda::Forma},
        {"1 000", false, std::nullopt, TRecusaMoeda::Forma},
        {"\xd9\xa1", false, std::nullopt, TRecusaMoeda::Forma},  // an Arabic-Indic digit one
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const qv::TLeituraMoeda lido = qv::lerMoedaDigitada(QString::fromUtf8(c.texto), c.negativo);
        EXPECT_EQ(lido.valor, c.valor);
        EXPECT_EQ(lido.recusa, c.recusa);
    }
    // A narrower column lowers the bound, and the warning tells it.
    const qv::TLeituraMoeda estreito = qv::lerMoedaDigitada(QStringLiteral("100,00"), false, Currency::fromCents(9999));
    // 100,00 is 10000 cents against a bound of 9999, though it is far below the default bound.
    EXPECT_EQ(estreito.recusa, TRecusaMoeda::Maior);
    EXPECT_EQ(qv::msgMoedaRecusada(QStringLiteral("Valor"), QStringLiteral("100,00"), estreito.recusa, Currency::fromCents(9999)),
              QStringLiteral("O campo \"Valor\" aceita no máximo 99,99."));
}

TEST(TextoMoeda, EachRefusalNamesItsField)
{
    using qv::TRecusaMoeda;
    // The field warnings quote the typed text trimmed, " 1e9 " as 1e9, except for Maior, which
    // names the bound instead. The payment box tells Forma and Negativo with the same sentence.
    const struct {
        TRecusaMoeda recusa;
        const char* texto;
        const char* campo;      // a registration field's warning
        const char* pagamento;  // a payment box's
    } casos[] = {
        {TRecusaMoeda::Forma, " 1e9 ", "Valor inválido no campo \"Renda familiar\": 1e9 (use o formato 1.234,56).",
         "Informe um valor válido."},
        {TRecusaMoeda::Negativo, "-5", "O campo \"Renda familiar\" não aceita valor negativo: -5.",
         "Informe um valor válido."},
        {TRecusaMoeda::Decimais, "12,345", "O campo \"Renda familiar\" aceita no máximo duas casas decimais: 12,345.",
         "Informe o valor com no máximo duas casas decimais."},
        {TRecusaMoeda::Maior, "99999999999999", "O campo \"Renda familiar\" aceita no máximo 9.999.999.999,99.",
         "O campo \"Valor\" aceita no máximo 9.999.999.999,99."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(qv::msgMoedaRecusada(QStringLiteral("Renda familiar"), QString::fromUtf8(c.texto), c.recusa),
                  QString::fromUtf8(c.campo));
        // Takes no field name: the warning for a too large amount calls the field Valor by itself.
        EXPECT_EQ(qv::msgValorPagamento(QString::fromUtf8(c.texto), c.recusa), QString::fromUtf8(c.pagamento));
    }
}

}  // namespace
