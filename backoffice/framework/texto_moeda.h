#pragma once
// Money as the screens show and read it: the Brazilian form, dot grouping the thousands and a
// comma before the cents ("1.234,56"). Every field that takes an amount reads it here, so a
// text means the same amount on every screen.

#include "platform/currency/currency.h"

#include <QString>

#include <optional>

namespace qv {

// The largest amount the money columns (NUMERIC(12,2)) hold: the server stores a larger one
// without complaint, so it is refused before.
inline constexpr Currency kMaiorValorMoeda = Currency::fromCents(999'999'999'999);

// Why a typed amount was refused.
enum class TRecusaMoeda {
    Nenhuma,
    Forma,     // not the form 1.234,56
    Negativo,  // a sign where a negative amount means nothing
    Decimais,  // more than two decimals
    Maior,     // above kMaiorValorMoeda
};

struct TLeituraMoeda {
    std::optional<Currency> valor;  // set only when accepted
    TRecusaMoeda recusa = TRecusaMoeda::Nenhuma;
};

// "1.234,56": two decimals, rounded half away from zero; "-" before a negative amount.
QString formatarMoeda(Currency valor);

// Whole reais with or without the dots every three digits ("1234", "1.234"), then a comma
// and the decimals; blanks around are ignored. A "-" before it is taken only with
// `aceitaNegativo`. Nothing is dropped or rounded: more than two decimals, a dot anywhere
// else ("12.50" is never 1.250), any other character or an amount above kMaiorValorMoeda
// (either sign), or above `maior` (a narrower column), is refused with its reason.
TLeituraMoeda lerMoedaDigitada(const QString& texto, bool aceitaNegativo = false, Currency maior = kMaiorValorMoeda);
// The amount of lerMoedaDigitada without a sign; none when refused.
std::optional<Currency> lerMoeda(const QString& texto);
// The warning for the field captioned `rotulo` that refused `texto`; `maior` as read.
QString msgMoedaRecusada(const QString& rotulo, const QString& texto, TRecusaMoeda recusa,
                         Currency maior = kMaiorValorMoeda);

// A payment box's refusal (the exit page's, the settlement dialog's), where a negative amount
// takes the method's row off the grid and so is read: "Informe um valor válido." for what is
// no amount, the grid's own text for more than two decimals.
QString msgValorPagamento(const QString& texto, TRecusaMoeda recusa);

}  // namespace qv
