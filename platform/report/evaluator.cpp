#include "platform/report/evaluator.h"

#include "platform/report/format.h"

namespace qv::report::detail {
namespace {

const qv::fb::Value& nullValue()
{
    static const qv::fb::Value null;
    return null;
}

void collectSums(const Band& band, QSet<QString>& names)
{
    for (const Item& item : band.items)
        for (const Expr::Piece& piece : item.text.pieces())
            if (piece.kind == Expr::Kind::Sum) names.insert(piece.name.toUpper());
}

}  // namespace

int SectionRows::indexOf(const QString& name) const
{
    if (!m_rows) return -1;
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd()) return *it;
    const int index = m_rows->fieldIndex(name);
    m_index.insert(name, index);
    return index;
}

const qv::fb::Value& SectionRows::value(int row, const QString& name) const
{
    const int field = indexOf(name);
    if (field < 0 || row < 0 || row >= rowCount()) return nullValue();
    return m_rows->value(row, field);
}

SumFields::SumFields(const Report& report)
{
    for (const Band* band : {&report.title, &report.pageHeader, &report.pageFooter, &report.summary})
        collectSums(*band, m_names);
    for (const Section& section : report.sections()) {
        for (const Band* band : {&section.header, &section.columnHeader, &section.detail, &section.footer})
            collectSums(*band, m_names);
        for (const Group& group : section.groups) {
            collectSums(group.header, m_names);
            collectSums(group.footer, m_names);
        }
    }
}

void SumFields::add(const SectionRows& rows, int row, Totals& totals) const
{
    ++totals.count;
    for (const QString& name : m_names) {
        const qv::fb::Value& value = rows.value(row, name);
        if (!value.isNull()) totals.sums[name] += value.asCurrency();
    }
}

QString evaluate(const Expr& expr, const EvalContext& context)
{
    QString out;
    for (const Expr::Piece& piece : expr.pieces()) {
        switch (piece.kind) {
        case Expr::Kind::Literal:
            out += piece.name;
            break;
        case Expr::Kind::Field:
            if (context.rows) out += formatValue(context.rows->value(context.row, piece.name), piece.format);
            break;
        case Expr::Kind::Variable:
            if (const qv::fb::Value* value = context.report->variable(piece.name))
                out += formatValue(*value, piece.format);
            break;
        case Expr::Kind::Sum:
            out += formatNumber(context.totals ? context.totals->sums.value(piece.name.toUpper()) : qv::Currency(),
                                piece.format);
            break;
        case Expr::Kind::Count:
            out += formatValue(qv::fb::Value(context.totals ? context.totals->count : 0), piece.format);
            break;
        case Expr::Kind::Page:
            out += QString::number(context.page);
            break;
        case Expr::Kind::TotalPages:
            out += QString::number(context.totalPages);
            break;
        case Expr::Kind::PrintTime:
            out += formatDateTime(context.printTime, piece.format);
            break;
        }
    }
    return out;
}

QFont fontFor(const TextStyle& style)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

}  // namespace qv::report::detail
