#pragma once
// Internal to the report engine: resolving item texts against rows, totals and pages.

#include "platform/currency/currency.h"
#include "platform/report/report.h"

#include <QFont>
#include <QHash>
#include <QSet>

namespace qv::report::detail {

// Field look-ups of one section, resolved once per name.
class SectionRows {
public:
    explicit SectionRows(const RowSource* rows) : m_rows(rows) {}
    int rowCount() const { return m_rows ? m_rows->rowCount() : 0; }
    int indexOf(const QString& name) const;
    // NULL for a missing field or row.
    const qv::fb::Value& value(int row, const QString& name) const;
    const qv::fb::Value& value(int row, int field) const { return m_rows->value(row, field); }

private:
    const RowSource* m_rows;
    mutable QHash<QString, int> m_index;
};

// Count and exact sums of the detail rows of one scope (group, section or report).
struct Totals {
    int count = 0;
    QHash<QString, qv::Currency> sums;  // upper-case field name

    void reset() { *this = {}; }
};

// The summed fields of a report and how one detail row feeds a set of totals.
class SumFields {
public:
    explicit SumFields(const Report& report);
    void add(const SectionRows& rows, int row, Totals& totals) const;

private:
    QSet<QString> m_names;
};

struct EvalContext {
    const Report* report = nullptr;
    const SectionRows* rows = nullptr;
    int row = -1;
    const Totals* totals = nullptr;
    int page = 0;
    int totalPages = 0;
    QDateTime printTime;
};

QString evaluate(const Expr& expr, const EvalContext& context);

// DejaVu Sans at the style's size, unhinted so that widths scale with the resolution.
QFont fontFor(const TextStyle& style);

}  // namespace qv::report::detail
