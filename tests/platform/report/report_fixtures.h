#pragma once
// Small reports shared by the report engine's tests.

#include "platform/report/prepared_report.h"
#include "platform/report/report.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace qv::report::test {

std::shared_ptr<MemoryRows> memoryRows(const QStringList& fields, std::vector<qv::fb::Row> rows);

// Rows (GRUPO, SUB, N, VALOR): `count` rows in group `group`, N from `firstN`, VALOR 0,10 each.
std::vector<qv::fb::Row> groupRows(const char* group, int count, int firstN = 1, const char* sub = "x");

// A6 (content 85 x 128 mm, page footer from 120): title 10, column header 6, a header 6 and
// a footer 6 per group level ("G:" / "F:" sum/count), detail `detailHeight` ("D:" N),
// section footer 6 ("S:" sum/count), summary 6 ("Z:" sum), page footer 8 ("P:" page/total).
Report pagedReport(std::vector<qv::fb::Row> rows, double detailHeight = 10, const QStringList& groupFields = {"GRUPO"});

// Title with a logo, page header, a grouped section with a stretching product name, a
// section of stretching notes over two pages, summary and page footer; print time
// 17/12/2026 09:30:15, variables "nm_sistema" and "de_empresa".
Report smallReport();

// Each page on one line: its bands' texts, "|" between bands.
QString bandTexts(const PreparedReport& report);

}  // namespace qv::report::test
