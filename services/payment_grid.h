#pragma once
// The payments a driver makes at the exit, one row per payment method: the amount kept and the
// change given back on it, and what is still pending. A value type with no database, shared by
// the exit page and the cash screens.
//
// Invariant: the kept amounts add up to due - pending, pending never falls below 0, every row
// keeps more than 0, and every amount is in whole cents.
//
// A method without change takes, at the exit, only the exact pending amount; the settlement of
// a cash entry lets it take part of it (never more).

#include "platform/currency/currency.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qv {

// A row of FIN_FORMA_PGTO as the grid needs it.
struct PaymentMethod {
    std::int64_t id = 0;      // ID
    QString descricao;        // DE_FORMA_PGTO
    int ordem = 0;            // NU_ORDEM
    bool permiteTroco = true; // FL_TROCO: may take more than is pending and give change
};

struct PaymentRow {
    std::int64_t id = 0;
    QString descricao;
    int ordem = 0;
    Currency valor;  // VL_FORMA_PGTO: kept, net of change
    Currency troco;  // VL_TROCO: change given back on this method
};

class PaymentGrid {
public:
    // What a method without change may take.
    enum class NoChangeRule {
        ExactOnly,   // the whole pending amount and nothing else (exit page)
        UpToPending, // any amount up to the pending one (cash entry settlement)
    };

    enum class Outcome {
        Added,            // a new row
        ToppedUp,         // more on a method already in the grid
        Removed,          // a value of 0 or less took the method's row out
        NotInGrid,        // a value of 0 or less for a method without a row: nothing changed
        NothingPending,   // refused: a payment when nothing is owed
        NoChangeAllowed,  // refused: more than (or, exact only, other than) the pending amount on a method without change
        NotCents,         // refused: more than two decimals
    };

    // Nothing owed, no rows.
    PaymentGrid() = default;
    // `due` is what the driver owes; throws std::invalid_argument when it is negative or not
    // in whole cents.
    explicit PaymentGrid(Currency due, NoChangeRule rule = NoChangeRule::ExactOnly);

    // One entry of `value` on `method`. Refusals change nothing.
    Outcome enter(const PaymentMethod& method, Currency value);

    Currency due() const { return m_due; }
    NoChangeRule noChangeRule() const { return m_rule; }
    Currency pending() const { return m_pending; }
    Currency kept() const;    // sum of VL_FORMA_PGTO
    Currency change() const;  // sum of VL_TROCO
    const std::vector<PaymentRow>& rows() const { return m_rows; }

    static bool refused(Outcome outcome);
    // The message shown for a refusal; empty for the other outcomes.
    static QString refusalText(Outcome outcome);

private:
    std::vector<PaymentRow>::iterator find(std::int64_t id);

    Currency m_due;
    Currency m_pending;
    NoChangeRule m_rule = NoChangeRule::ExactOnly;
    std::vector<PaymentRow> m_rows;
};

}  // namespace qv
