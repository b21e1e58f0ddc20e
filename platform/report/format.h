#pragma once
// Display formats of report fields, with Brazilian separators ("." thousands, "," decimals):
//   numeric masks     "#,##0.00", "#0.00", "0"      (optional literal prefix/suffix)
//   printf-like       "%2.2f", "%2.2m" (R$ money), "%2.2n" (grouped), "%d", "%g"
//   date and time     "dd/mm/yyyy", "dd/mm/yyyy hh:nn:ss", "mmmm/yyyy" (Portuguese names);
//                     "m" or "mm" right after an hour token means minutes.
// Numbers are formatted from qv::Currency, so money is never rounded through a double.

#include "platform/currency/currency.h"
#include "platform/fb/value.h"

#include <QDateTime>
#include <QString>

namespace qv::report {

// The value as the pattern shows it; NULL gives "". An empty pattern shows the value plainly
// (money with two decimals, dates "dd/mm/yyyy", date-times "dd/mm/yyyy hh:nn:ss"). A value
// the pattern does not fit (a text under a number mask) is shown plainly.
QString formatValue(const qv::fb::Value& value, const QString& pattern);

QString formatNumber(qv::Currency value, const QString& pattern);
QString formatDateTime(const QDateTime& value, const QString& pattern);

}  // namespace qv::report
