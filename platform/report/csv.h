#pragma once
// The detail rows of a report as CSV: per section with a detail band, a line with the texts
// of its column header, then one line per row with the texts of the detail band's items, as
// the report shows them. ";" separates (the decimal comma stays in the value), lines end in
// CR LF, UTF-8; a value holding ";", a quote or a line break is quoted, quotes doubled.

#include "platform/report/report.h"

#include <QByteArray>

namespace qv::report {

QByteArray detailCsv(const Report& report);

}  // namespace qv::report
