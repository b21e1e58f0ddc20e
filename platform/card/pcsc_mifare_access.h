#pragma once
// The MiFare reader over PC/SC: the first attached reader, MIFARE Classic cards spoken to
// with the PC/SC contactless storage-card commands (get UID, load key, general
// authenticate, read binary, update binary).
//
// Card layout: sector 1 under key A, which is the card password. Block 4 holds the text an
// entry dispenser writes, block 5 the text the terminal writes at the exit; each text is
// Windows-1252/Latin-1 bytes padded with NULs to the block's 16 bytes.

#include "platform/card/card_watcher.h"
#include "platform/card/mifare_access.h"
#include "platform/card/pcsc_api.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace qv::card {

class PcscMiFareAccess final : public MiFareAccess {
public:
    static constexpr int kBlockSize = 16;
    static constexpr quint8 kEntryBlock = 4;
    static constexpr quint8 kExitBlock = 5;

    explicit PcscMiFareAccess(std::unique_ptr<PcscApi> api);
    ~PcscMiFareAccess() override;
    PcscMiFareAccess(const PcscMiFareAccess&) = delete;
    PcscMiFareAccess& operator=(const PcscMiFareAccess&) = delete;

    // Every operation throws CardError when the reader service cannot be reached.
    std::int16_t detectRWD() override;
    QString read() override;
    std::int16_t write(const QString& data) override;
    std::int16_t autoMode(std::int16_t enabled) override;
    std::int16_t halt() override;
    QString getCardId() override;
    // Throws CardError when no password was given.
    std::int16_t authenticate() override;
    // Twelve hexadecimal digits are the key's six bytes; six other characters are taken as
    // Latin-1 bytes. Anything else throws CardError.
    void setCardPassword(const QString& password) override;
    void clearCard() override;
    void setOnCard(CardEvent handler) override;

private:
    class Session;

    SCARDCONTEXT context();
    // The first reader, or nothing when none is attached.
    std::optional<std::string> firstReader();
    // A connection to the card on the first reader, or nothing when there is no reader or
    // no card on it.
    std::unique_ptr<Session> openSession();
    std::unique_ptr<Session> requireSession();
    // Loads the password as key 0 and authenticates the data sector with it.
    bool authenticateSector(Session& session) const;
    bool writeBlock(Session& session, quint8 block, const QByteArray& data) const;

    std::unique_ptr<PcscApi> m_api;
    std::optional<SCARDCONTEXT> m_context;
    QByteArray m_key;
    CardEvent m_onCard;
    std::unique_ptr<CardWatcher> m_watcher;
};

}  // namespace qv::card
