#pragma once
// Billing arithmetic of a period contract, with no database: the first, pro-rata billing from
// the start day up to the due day, and the validity that each settled billing moves to.

#include "platform/currency/currency.h"

#include <QDate>

#include <optional>

namespace qv::contrato {

// The first billing of a contract starting on `diaInicio` and due on `diaVencimento`:
// value × (30 − start day + due day) ÷ 30, rounded to cents. None when that leaves 0 days or
// fewer. Throws std::invalid_argument for a due day outside 1-31 or a start day outside 1-31.
std::optional<qv::Currency> valorProRata(qv::Currency valorContrato, int diaInicio, int diaVencimento);

// One month after the billing date, on the due day, held to the last day of that month and to
// the 28th in February, leap years included. Throws std::invalid_argument for a due day outside
// 1-31 or an invalid date.
QDate proximaValidade(const QDate& dataFaturamento, int diaVencimento);

}  // namespace qv::contrato
