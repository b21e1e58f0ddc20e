#include "platform/report/csv.h"

#include "platform/report/evaluator.h"

#include <QStringList>

namespace qv::report {
namespace {

QString quoted(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    return QLatin1Char('"') + QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The texts of a band's text items, or nothing when it has none.
QString csvLine(const Band& band, const detail::EvalContext& context)
{
    QStringList cells;
    for (const Item& item : band.items)
        if (item.kind == Item::Kind::Text) cells << quoted(detail::evaluate(item.text, context));
    return cells.isEmpty() ? QString() : cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

}  // namespace

QByteArray detailCsv(const Report& report)
{
    QString out;
    for (const Section& section : report.sections()) {
        if (section.detail.items.empty()) continue;
        const detail::SectionRows rows(section.rows.get());
        detail::EvalContext context;
        context.report = &report;
        context.rows = &rows;
        out += csvLine(section.columnHeader, context);
        for (int row = 0; row < rows.rowCount(); ++row) {
            context.row = row;
            out += csvLine(section.detail, context);
        }
    }
    return out.toUtf8();
}

}  // namespace qv::report
