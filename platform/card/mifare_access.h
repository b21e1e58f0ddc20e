#pragma once
// What the smartcard reader classes ask of a MiFare reader: the reader's own operations with
// their 16-bit status answers (non-zero = done), and the card event. Implemented over PC/SC
// by PcscMiFareAccess; tests put a scripted reader in its place.

#include <QString>

#include <cstdint>
#include <functional>

namespace qv::card {

class MiFareAccess {
public:
    // 0: the card was taken away, 1: a card was laid on the reader. May be called on a
    // thread of the reader, never after the reader is destroyed.
    using CardEvent = std::function<void(int state)>;

    virtual ~MiFareAccess() = default;

    // Non-zero when a reader is attached.
    virtual std::int16_t detectRWD() = 0;
    // The text stored on the card by an entry dispenser. Throws CardError.
    virtual QString read() = 0;
    // Stores the text on the card as its exit data; 0 when nothing was written.
    virtual std::int16_t write(const QString& data) = 0;
    // Card events on (non-zero) or off. The handler in force when it is switched on is used.
    virtual std::int16_t autoMode(std::int16_t enabled) = 0;
    // Ends the dialogue with the card on the reader; 0 when there is none.
    virtual std::int16_t halt() = 0;
    // The card's id in hexadecimal digits; empty when no card is on the reader.
    virtual QString getCardId() = 0;
    // Non-zero when the card accepts the password given to setCardPassword.
    virtual std::int16_t authenticate() = 0;
    virtual void setCardPassword(const QString& password) = 0;
    // Erases what entry and exit stored on the card. Throws CardError.
    virtual void clearCard() = 0;
    virtual void setOnCard(CardEvent handler) = 0;
};

}  // namespace qv::card
