/*
 * Drives a payment grid through fixed and random sequences of entries and checks what it keeps,
 * what stays pending and what it gives back as change. Each fixed case feeds its entries in order
 * into one fresh grid, because an outcome depends on the rows left by the entries before it. The
 * random test does the same under both rules and compares the grid with sums read just before each
 * entry. Smaller tests cover the refusal text, the amounts due that the constructor accepts, and
 * the wording of a stay's duration.
 */
#include "services/payment_grid.h"
#include "services/voran_price.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using qv::Currency;
using qv::PaymentGrid;
using qv::PaymentMethod;
using Outcome = PaymentGrid::Outcome;
using Rule = PaymentGrid::NoChangeRule;

Currency cents(std::int64_t value) { return Currency::fromCents(value); }

// The last value is permiteTroco: cash and cheque may give change, debit may not. The ids 1, 2 and
// 3 are what the expected rows refer to.
const PaymentMethod kDinheiro{1, QStringLiteral("DINHEIRO"), 1, true};
const PaymentMethod kDebito{2, QStringLiteral("DÉBITO"), 2, false};
const PaymentMethod kCheque{3, QStringLiteral("CHEQUE"), 3, true};

// One call of enter() and the outcome it must give. The method is a pointer to one of the
// constants above, so entries share it.
struct Entrada {
    const PaymentMethod* method;
    Currency value;
    Outcome expected;
};

// Expected grid row: valor is the part kept towards the amount due, troco the part handed back.
// Cash of 20.00 against 12.00 reads 12.00 and 8.00.
struct Linha {
    std::int64_t id;
    Currency valor;
    Currency troco;
};

// Outcomes are checked after every entry, while rows and pending describe the grid only after the
// last one.
struct Sequence {
    const char* name;
    Currency due;
    std::vector<Entrada> entries;
    std::vector<Linha> rows;  // in grid order
    Currency pending;
    // Stands last so that a case which ends at pending runs under ExactOnly; the settlement cases
    // name UpToPending.
    Rule rule = Rule::ExactOnly;
};

TEST(PaymentGrid, Sequences)
{
    // A value of zero or less takes the method's row out, or gives NotInGrid when there is none.
    // In the second case 5.00 cash and 15.00 debit cover the 20.00, so 10.00 more is refused;
    // removing the debit leaves 15.00 pending, and 20.00 cash then keeps 15.00 and adds 5.00 of
    // change, which makes the row 20.00 and 5.00. Raw values count ten-thousandths: 50'050 is
    // 5.005 and refused, 50'100 is 5.01.
    const Sequence sequences[] = {
        {"cash over the amount due keeps it and gives the rest as change", cents(1200),
         {{&kDinheiro, cents(2000), Outcome::Added}},
         {{1, cents(1200), cents(800)}}, cents(0)},
        {"a top-up counts only its own change, never the row's earlier change", cents(2000),
         {{&kDinheiro, cents(500), Outcome::Added},
          {&kDebito, cents(1500), Outcome::Added},
          {&kDinheiro, cents(1000), Outcome::NothingPending},
          {&kDebito, cents(0), Outcome::Removed},
          {&kDinheiro, cents(2000), Outcome::ToppedUp}},
         {{1, cents(2000), cents(500)}}, cents(0)},
        {"top-up of a row that already gave change", cents(1000),
         {{&kDinheiro, cents(1200), Outcome::Added},
          {&kCheque, cents(0), Outcome::NotInGrid},
          {&kDinheiro, cents(0), Outcome::Removed},
          {&kDinheiro, cents(400), Outcome::Added},
          {&kDinheiro, cents(700), Outcome::ToppedUp}},
         {{1, cents(1000), cents(100)}}, cents(0)},
        {"split over two methods, in entry order", cents(1550),
         {{&kCheque, cents(1000), Outcome::Added}, {&kDinheiro, cents(600), Outcome::Added}},
         {{3, cents(1000), cents(0)}, {1, cents(550), cents(50)}}, cents(0)},
        {"removal gives the kept amount back to pending", cents(1200),
         {{&kCheque, cents(500), Outcome::Added},
          {&kDinheiro, cents(300), Outcome::Added},
          {&kCheque, cents(-1), Outcome::Removed}},
         {{1, cents(300), cents(0)}}, cents(900)},
        {"a method without change takes only the exact pending amount", cents(1200),
         {{&kDebito, cents(2000), Outcome::NoChangeAllowed},
          {&kDebito, cents(1000), Outcome::NoChangeAllowed},
          {&kDebito, cents(1200), Outcome::Added}},
         {{2, cents(1200), cents(0)}}, cents(0)},
        {"a method without change tops up with the exact rest", cents(1200),
         {{&kDebito, cents(1200), Outcome::Added},
          {&kDebito, cents(0), Outcome::Removed},
          {&kDinheiro, cents(200), Outcome::Added},
          {&kDebito, cents(1000), Outcome::Added}},
         {{1, cents(200), cents(0)}, {2, cents(1000), cents(0)}}, cents(0)},
        {"nothing owed: a payment would be change only", cents(0),
         {{&kDinheiro, cents(500), Outcome::NothingPending}, {&kDebito, cents(0), Outcome::NotInGrid}},
         {}, cents(0)},
        {"three decimals are refused", cents(1200),
         {{&kDinheiro, Currency::fromRaw(50'050), Outcome::NotCents},
          {&kDinheiro, Currency::fromRaw(50'100), Outcome::Added}},
         {{1, cents(501), cents(0)}}, cents(699)},
        // The settlement of a cash entry: a method without change may take part of what is pending.
        {"card 40, cash 80, card 0, cash 50 against 100 keeps 100 with 30 of change", cents(10000),
         {{&kDebito, cents(4000), Outcome::Added},
          {&kDinheiro, cents(8000), Outcome::Added},
          {&kDebito, cents(0), Outcome::Removed},
          {&kDinheiro, cents(5000), Outcome::ToppedUp}},
         {{1, cents(10000), cents(3000)}}, cents(0), Rule::UpToPending},
        {"a method without change takes part of the pending amount, never more", cents(5000),
         {{&kDebito, cents(6000), Outcome::NoChangeAllowed},
          {&kDebito, cents(2000), Outcome::Added},
          {&kDebito, cents(3001), Outcome::NoChangeAllowed},
          {&kCheque, cents(3000), Outcome::Added}},
         {{2, cents(2000), cents(0)}, {3, cents(3000), cents(0)}}, cents(0), Rule::UpToPending},
        {"cash 100 against 50 gives 50 of change", cents(5000),
         {{&kDinheiro, cents(10000), Outcome::Added}},
         {{1, cents(5000), cents(5000)}}, cents(0), Rule::UpToPending},
        {"a method without change tops up its own row", cents(5000),
         {{&kDebito, cents(1000), Outcome::Added}, {&kDebito, cents(1500), Outcome::ToppedUp}},
         {{2, cents(2500), cents(0)}}, cents(2500), Rule::UpToPending},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        PaymentGrid grid(s.due, s.rule);
        for (std::size_t i = 0; i < s.entries.size(); ++i) {
            SCOPED_TRACE(i);
            // A refusal is measured against this copy: pending and the number of rows must come
            // out unchanged.
            const PaymentGrid before = grid;
            const Outcome outcome = grid.enter(*s.entries[i].method, s.entries[i].value);
            EXPECT_EQ(outcome, s.entries[i].expected);
            // Must hold after refusals and removals too: whatever leaves the kept sum has to
            // return to pending.
            EXPECT_EQ(grid.kept() + grid.pending(), s.due);
            if (PaymentGrid::refused(outcome)) {
                EXPECT_FALSE(PaymentGrid::refusalText(outcome).isEmpty());
                EXPECT_EQ(grid.pending(), before.pending());
                EXPECT_EQ(grid.rows().size(), before.rows().size());
            }
        }
        // An ASSERT, since the loop below indexes the grid by the expected count and would read
        // past the end of a shorter one.
        ASSERT_EQ(grid.rows().size(), s.rows.size());
        // Summed from the expected rows, so that change() is compared with the table and not with
        // the grid itself.
        Currency troco;
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            EXPECT_EQ(grid.rows()[i].id, s.rows[i].id);
            EXPECT_EQ(grid.rows()[i].valor, s.rows[i].valor);
            EXPECT_EQ(grid.rows()[i].troco, s.rows[i].troco);
            troco += s.rows[i].troco;
        }
        EXPECT_EQ(grid.pending(), s.pending);
        EXPECT_EQ(grid.kept(), s.due - s.pending);
        EXPECT_EQ(grid.change(), troco);
    }
}

// Pins one message to its exact wording, and requires an accepted entry to have no text at all.
TEST(PaymentGrid, RefusalTexts)
{
    EXPECT_EQ(PaymentGrid::refusalText(Outcome::NoChangeAllowed),
              QStringLiteral("Essa forma de pagamento não permite troco."));
    EXPECT_TRUE(PaymentGrid::refusalText(Outcome::Added).isEmpty());
}

// The constructor throws for -0.01 and for 1.2345, which holds a fraction of a cent. A valid
// amount starts out wholly pending.
TEST(PaymentGrid, AmountDueMustBeWholeNonNegativeCents)
{
    EXPECT_THROW(PaymentGrid(cents(-1)), std::invalid_argument);
    EXPECT_THROW(PaymentGrid(Currency::fromRaw(12'345)), std::invalid_argument);
    EXPECT_EQ(PaymentGrid(cents(1234)).pending(), cents(1234));
}

TEST(PaymentGrid, RandomSequencesKeepTheInvariant)
{
    // The fixed seed repeats the same sequences with the same standard library, so the n/i printed
    // on failure leads back to the step.
    std::mt19937_64 random(20240305);
    const PaymentMethod methods[] = {kDinheiro, kDebito, kCheque};
    std::uniform_int_distribution<int> pick(0, 2);
    std::uniform_int_distribution<std::int64_t> dueCents(0, 50'000);
    std::uniform_int_distribution<int> length(1, 12);
    // Ten equally likely draws: 0 and 1 offer the pending amount, 2 a value with up to four
    // decimals, 3 to 9 whole cents.
    std::uniform_int_distribution<int> kind(0, 9);
    // Ten-thousandths, from -0.50 to 60.00. Dividing by 100 gives cents: 123'456 becomes 1234, or
    // 12.34. The values below zero exercise removal.
    std::uniform_int_distribution<std::int64_t> valueRaw(-5'000, 600'000);
    for (int n = 0; n < 20'000; ++n) {
        const Currency due = cents(dueCents(random));
        const Rule rule = n % 2 == 0 ? Rule::ExactOnly : Rule::UpToPending;
        PaymentGrid grid(due, rule);
        const int steps = length(random);
        for (int i = 0; i < steps; ++i) {
            const PaymentMethod& method = methods[pick(random)];
            const int k = kind(random);
            // Mostly cents, sometimes the exact pending amount, sometimes four decimals.
            const Currency value = k < 2   ? grid.pending()
                                   : k < 3 ? Currency::fromRaw(valueRaw(random))
                                           : cents(valueRaw(random) / 100);
            // Kept plus change is all the money taken so far. It has to be read before enter(),
            // which can alter both parts.
            const Currency paid = grid.kept() + grid.change();
            const Currency pendingBefore = grid.pending();
            const Outcome outcome = grid.enter(method, value);
            // Only for a positive whole-cent value with something pending does the change rule
            // alone decide. With 20.00 pending, 15.00 on debit is refused under ExactOnly and
            // accepted under UpToPending.
            if (!method.permiteTroco && value > Currency() && value.rounded(2) == value && !pendingBefore.isZero()) {
                const bool accepted = rule == Rule::ExactOnly ? value == pendingBefore : value <= pendingBefore;
                ASSERT_EQ(outcome == Outcome::NoChangeAllowed, !accepted) << "seed step " << n << "/" << i;
            }
            if (outcome == Outcome::Added || outcome == Outcome::ToppedUp) {
                // A payment is split without loss: with 6.00 pending, 7.00 raises kept by 6.00 and
                // change by 1.00.
                ASSERT_EQ(grid.kept() + grid.change(), paid + value) << "seed step " << n << "/" << i;
            }

            ASSERT_EQ(grid.kept(), due - grid.pending()) << "seed step " << n << "/" << i;
            ASSERT_GE(grid.pending(), Currency());
            ASSERT_LE(grid.pending(), due);
            for (const qv::PaymentRow& row : grid.rows()) {
                // A row has to keep something; one with change alone would mean a payment was
                // taken while nothing was owed.
                ASSERT_GT(row.valor, Currency());
                ASSERT_GE(row.troco, Currency());
                ASSERT_EQ(row.valor.rounded(2), row.valor);
                ASSERT_EQ(row.troco.rounded(2), row.troco);
                if (row.id == kDebito.id) {
                    ASSERT_TRUE(row.troco.isZero());
                }
            }
        }
    }
}

TEST(StayText, JoinsTheNonZeroParts)
{
    struct Case {
        int dias, horas, minutos, segundos;
        const char* text;
    };
    // Zero parts are left out. Commas join days, hours and minutes, and " e " appears only before
    // seconds that follow another part, so 1 day and 5 minutes reads "1 d, 5 min".
    const Case cases[] = {
        {1, 2, 5, 7, "1 d, 2 hr, 5 min e 7 segs"},
        {0, 0, 0, 0, ""},
        {0, 0, 0, 42, "42 segs"},
        {0, 0, 5, 0, "5 min"},
        {0, 2, 5, 0, "2 hr, 5 min"},
        {1, 0, 5, 0, "1 d, 5 min"},
        {3, 0, 0, 0, "3 d"},
        {1, 0, 0, 7, "1 d e 7 segs"},   // days followed directly by seconds
        {0, 2, 0, 7, "2 hr e 7 segs"},
        {2, 3, 0, 0, "2 d, 3 hr"},
    };
    for (const Case& c : cases) {
        qv::VoranStay stay;
        stay.dias = c.dias;
        stay.horas = c.horas;
        stay.minutos = c.minutos;
        stay.segundos = c.segundos;
        EXPECT_EQ(qv::stayText(stay), QString::fromUtf8(c.text));
    }
}

}  // namespace
