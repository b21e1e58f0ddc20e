#pragma once
// Money as the screens show and read it: the Brazilian form, dot grouping the thousands and a
// comma before the cents ("1.234,56").

#include "platform/currency/currency.h"

#include <QString>

#include <optional>

namespace qv {

// "1.234,56": two decimals, rounded half away from zero; "-" before a negative amount.
QString formatarMoeda(Currency valor);
// Whole reais with or without the dots every three digits ("1234", "1.234"), then a comma
// and at most two decimals; blanks around are ignored. A dot anywhere else, a sign or any
// other character gives no value, so "12.50" is never taken for 1.250.
std::optional<Currency> lerMoeda(const QString& texto);

}  // namespace qv
