#include "services/payment_grid.h"

#include <algorithm>
#include <stdexcept>

namespace qv {

namespace {

bool inCents(Currency value) { return value.rounded(2) == value; }

}  // namespace

PaymentGrid::PaymentGrid(Currency due, NoChangeRule rule)
    : m_due(due), m_pending(due), m_rule(rule)
{
    if (due.isNegative() || !inCents(due))
        throw std::invalid_argument("amount due must be whole cents and not negative");
}

PaymentGrid::Outcome PaymentGrid::enter(const PaymentMethod& method, Currency value)
{
    const auto row = find(method.id);
    if (value <= Currency()) {
        if (row == m_rows.end())
            return Outcome::NotInGrid;
        m_pending += row->valor;
        m_rows.erase(row);
        return Outcome::Removed;
    }
    if (!inCents(value))
        return Outcome::NotCents;
    if (m_pending.isZero())
        return Outcome::NothingPending;
    if (!method.permiteTroco) {
        const bool aceito = m_rule == NoChangeRule::ExactOnly ? value == m_pending : value <= m_pending;
        if (!aceito) return Outcome::NoChangeAllowed;
    }

    const Currency kept = std::min(value, m_pending);
    const Currency troco = value - kept;
    m_pending -= kept;
    if (row != m_rows.end()) {
        row->valor += kept;
        row->troco += troco;
        return Outcome::ToppedUp;
    }
    m_rows.push_back(PaymentRow{method.id, method.descricao, method.ordem, kept, troco});
    return Outcome::Added;
}

Currency PaymentGrid::kept() const
{
    Currency sum;
    for (const PaymentRow& row : m_rows)
        sum += row.valor;
    return sum;
}

Currency PaymentGrid::change() const
{
    Currency sum;
    for (const PaymentRow& row : m_rows)
        sum += row.troco;
    return sum;
}

bool PaymentGrid::refused(Outcome outcome)
{
    return outcome == Outcome::NothingPending || outcome == Outcome::NoChangeAllowed || outcome == Outcome::NotCents;
}

QString PaymentGrid::refusalText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NothingPending:
        return QStringLiteral("Não há valor pendente a receber.");
    case Outcome::NoChangeAllowed:
        return QStringLiteral("Essa forma de pagamento não permite troco.");
    case Outcome::NotCents:
        return QStringLiteral("Informe o valor com no máximo duas casas decimais.");
    default:
        return {};
    }
}

std::vector<PaymentRow>::iterator PaymentGrid::find(std::int64_t id)
{
    return std::find_if(m_rows.begin(), m_rows.end(), [id](const PaymentRow& row) { return row.id == id; });
}

}  // namespace qv
