/*
 * Carries out the reader operations as short PC/SC dialogues with the card on the first reader. An
 * operation that talks to the card opens a Session, authenticates with the stored key if it
 * touches the data blocks, sends its commands and disconnects when the Session goes. The context
 * is created on first need and shared by these operations, while card events run in a CardWatcher
 * with its own context. setCardPassword must come before anything that authenticates. A missing
 * card gives an empty or zero result in some methods and a CardError in those that go through
 * requireSession.
 */
#include "platform/card/pcsc_mifare_access.h"

#include "platform/card/card_error.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>

namespace qv::card {

namespace {

// Loading the key and authenticating must name the same slot, which is why both commands use this
// constant.
constexpr quint8 kKeySlot = 0x00;
constexpr quint8 kKeyTypeA = 0x60;
constexpr int kKeyLength = 6;

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray out;
    for (const quint8 v : values)
        out.append(static_cast<char>(v));
    return out;
}

bool succeeded(const QByteArray& answer)
{
    // The size test comes first because an answer may be shorter than a status word. The casts
    // matter where char is signed: there 0x90 would read as -112 and not equal 144.
    return answer.size() >= 2 && static_cast<quint8>(answer.at(answer.size() - 2)) == 0x90 &&
           static_cast<quint8>(answer.at(answer.size() - 1)) == 0x00;
}

std::string statusWord(const QByteArray& answer)
{
    return answer.size() >= 2 ? answer.right(2).toHex().toUpper().toStdString() : std::string("sem resposta");
}

std::string failure(const char* what, LONG rc)
{
    return std::string("Leitora de cartão: ") + what + " (" + pcsc_stringify_error(rc) + ").";
}

// These codes count as "nothing to talk to" and not as faults, so openSession answers them with
// null instead of throwing.
bool noCard(LONG rc)
{
    return rc == SCARD_E_NO_SMARTCARD || rc == SCARD_W_REMOVED_CARD || rc == SCARD_W_UNRESPONSIVE_CARD ||
           rc == SCARD_W_UNPOWERED_CARD || rc == SCARD_E_TIMEOUT;
}

}  // namespace

// One connection to the card on the reader, disconnected when it goes.
class PcscMiFareAccess::Session {
public:
    Session(PcscApi& api, SCARDHANDLE card, DWORD protocol) : m_api(api), m_card(card), m_protocol(protocol) {}
    // Runs on every way out, exceptions included, so no operation leaves the card connected.
    // Authentication is not carried over either, and each later operation authenticates again.
    ~Session() { m_api.disconnect(m_card, m_disposition); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The card's whole answer, status word included. Throws CardError when the command
    // did not reach the card.
    QByteArray transmit(const QByteArray& command)
    {
        QByteArray answer;
        const LONG rc = m_api.transmit(m_card, m_protocol, command, answer);
        if (rc != SCARD_S_SUCCESS)
            throw CardError(failure("o cartão não respondeu", rc));
        return answer;
    }
    void setDisposition(DWORD disposition) { m_disposition = disposition; }

private:
    PcscApi& m_api;
    SCARDHANDLE m_card;
    DWORD m_protocol;
    // By default the card is left as it is on disconnecting; halt() alone changes this.
    DWORD m_disposition = SCARD_LEAVE_CARD;
};

PcscMiFareAccess::PcscMiFareAccess(std::unique_ptr<PcscApi> api) : m_api(std::move(api)) {}

PcscMiFareAccess::~PcscMiFareAccess()
{
    // The watcher's thread uses m_api, so it has to be stopped and joined before anything it
    // depends on goes.
    m_watcher.reset();
    if (m_context)
        m_api->releaseContext(*m_context);
}

SCARDCONTEXT PcscMiFareAccess::context()
{
    if (!m_context) {
        SCARDCONTEXT context = 0;
        const LONG rc = m_api->establishContext(context);
        if (rc != SCARD_S_SUCCESS)
            throw CardError(failure("o serviço de leitoras (pcscd) não está disponível", rc));
        // Stored only after success, so a failed attempt leaves no context and the next call tries
        // again.
        m_context = context;
    }
    return *m_context;
}

std::optional<std::string> PcscMiFareAccess::firstReader()
{
    std::vector<std::string> readers;
    const LONG rc = m_api->listReaders(context(), readers);
    // The service may report a lack of readers by its own code or by an empty list; both mean the
    // same to callers.
    if (rc == SCARD_E_NO_READERS_AVAILABLE || (rc == SCARD_S_SUCCESS && readers.empty()))
        return std::nullopt;
    if (rc != SCARD_S_SUCCESS) {
        // The service may have restarted: the next call asks for a new context.
        m_api->releaseContext(*m_context);
        m_context.reset();
        throw CardError(failure("não foi possível listar as leitoras", rc));
    }
    return readers.front();
}

std::unique_ptr<PcscMiFareAccess::Session> PcscMiFareAccess::openSession()
{
    // Must run before the connect below: firstReader obtains the context, which makes *m_context
    // valid there.
    const std::optional<std::string> reader = firstReader();
    if (!reader)
        return nullptr;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const LONG rc = m_api->connect(*m_context, *reader, card, protocol);
    if (noCard(rc))
        return nullptr;
    if (rc != SCARD_S_SUCCESS)
        throw CardError(failure("não foi possível falar com o cartão", rc));
    return std::make_unique<Session>(*m_api, card, protocol);
}

std::unique_ptr<PcscMiFareAccess::Session> PcscMiFareAccess::requireSession()
{
    // No reader and no card both arrive here as null, and both become an exception for callers
    // that cannot go on without a card.
    std::unique_ptr<Session> session = openSession();
    if (!session)
        throw CardError("Leitora de cartão: não há cartão na leitora.");
    return session;
}

bool PcscMiFareAccess::authenticateSector(Session& session) const
{
    // An unset key is a setup error and throws, whereas a key that the card or reader refuses
    // gives false.
    if (m_key.isEmpty())
        throw CardError("Leitora de cartão: a senha do cartão não foi informada.");
    // The command announces kKeyLength bytes, and setCardPassword keeps to that by storing only
    // six-byte keys.
    const QByteArray loadKey = bytes({0xFF, 0x82, 0x00, kKeySlot, kKeyLength}) + m_key;
    if (!succeeded(session.transmit(loadKey)))
        return false;
    // MIFARE Classic authenticates a whole sector, and only kEntryBlock is named here. Writing
    // kExitBlock under the same authentication relies on the two blocks sharing a sector.
    const QByteArray authenticate = bytes({0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00, kEntryBlock, kKeyTypeA, kKeySlot});
    return succeeded(session.transmit(authenticate));
}

bool PcscMiFareAccess::writeBlock(Session& session, quint8 block, const QByteArray& data) const
{
    QByteArray padded = data;
    // A whole block is always sent, so a shorter text also wipes the end of a longer one stored
    // before. "AB" becomes 41 42 followed by zeros; longer data would be cut, which write()
    // prevents by checking the size.
    padded.resize(kBlockSize, '\0');
    return succeeded(session.transmit(bytes({0xFF, 0xD6, 0x00, block, kBlockSize}) + padded));
}

std::int16_t PcscMiFareAccess::detectRWD()
{
    return firstReader() ? 1 : 0;
}

QString PcscMiFareAccess::getCardId()
{
    const std::unique_ptr<Session> session = openSession();
    if (!session)
        return {};
    // Reading the id needs no authentication, so this works before a password is set.
    const QByteArray answer = session->transmit(bytes({0xFF, 0xCA, 0x00, 0x00, 0x00}));
    if (!succeeded(answer))
        throw CardError("Leitora de cartão: o cartão recusou a leitura do número (" + statusWord(answer) + ").");
    // The last two bytes are the status word, not part of the id: 04 A1 B2 C3 90 00 gives
    // "04A1B2C3".
    return QString::fromLatin1(answer.chopped(2).toHex().toUpper());
}

std::int16_t PcscMiFareAccess::authenticate()
{
    const std::unique_ptr<Session> session = openSession();
    return session && authenticateSector(*session) ? 1 : 0;
}

void PcscMiFareAccess::setCardPassword(const QString& password)
{
    static const QRegularExpression hexKey(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    // The two forms cannot be confused, since their lengths differ: "000102030405" becomes the
    // bytes 00 to 05, while "ABC123" is taken as the characters 41 42 43 31 32 33. Characters
    // above 0xFF are refused because they have no single-byte form. A refused password leaves the
    // earlier key in force.
    if (hexKey.match(password).hasMatch())
        m_key = QByteArray::fromHex(password.toLatin1());
    else if (password.size() == kKeyLength &&
             std::all_of(password.cbegin(), password.cend(), [](QChar c) { return c.unicode() <= 0xFF; }))
        m_key = password.toLatin1();
    else
        throw CardError("Leitora de cartão: a senha do cartão deve ter 6 caracteres ou 12 dígitos hexadecimais.");
}

QString PcscMiFareAccess::read()
{
    const std::unique_ptr<Session> session = requireSession();
    if (!authenticateSector(*session))
        throw CardError("Leitora de cartão: o cartão recusou a senha.");
    const QByteArray answer = session->transmit(bytes({0xFF, 0xB0, 0x00, kEntryBlock, kBlockSize}));
    if (!succeeded(answer))
        throw CardError("Leitora de cartão: o cartão recusou a leitura (" + statusWord(answer) + ").");
    const QByteArray data = answer.chopped(2);
    // The padding added on writing ends the text at the first NUL; a text that fills the block has
    // none and is returned whole.
    const qsizetype end = data.indexOf('\0');
    return QString::fromLatin1(end < 0 ? data : data.left(end));
}

std::int16_t PcscMiFareAccess::write(const QString& data)
{
    const QByteArray text = data.toLatin1();
    // Too long a text is turned down before the card is touched, so its exit block keeps what it
    // had.
    if (text.size() > kBlockSize)
        return 0;
    const std::unique_ptr<Session> session = openSession();
    return session && authenticateSector(*session) && writeBlock(*session, kExitBlock, text) ? 1 : 0;
}

void PcscMiFareAccess::clearCard()
{
    const std::unique_ptr<Session> session = requireSession();
    if (!authenticateSector(*session))
        throw CardError("Leitora de cartão: o cartão recusou a senha.");
    // An empty text is padded to a block of zeros, which read() then returns as an empty string.
    // If the second block fails, the first is already erased.
    for (const quint8 block : {kEntryBlock, kExitBlock}) {
        if (!writeBlock(*session, block, {}))
            throw CardError("Leitora de cartão: não foi possível limpar o cartão.");
    }
}

std::int16_t PcscMiFareAccess::halt()
{
    const std::unique_ptr<Session> session = openSession();
    if (!session)
        return 0;
    // Powering the card down leaves it silent until it is laid on the reader again.
    session->setDisposition(SCARD_UNPOWER_CARD);
    // No command is sent to the card; the power-down happens when the Session is destroyed on
    // return.
    return 1;
}

std::int16_t PcscMiFareAccess::autoMode(std::int16_t enabled)
{
    if (enabled == 0) {
        m_watcher.reset();
    } else if (!m_watcher) {
        // The lambda holds a copy of the handler, so setOnCard has no effect on a running watcher
        // until events are switched off and on again. Switching on twice keeps the existing
        // watcher and its baseline.
        m_watcher = std::make_unique<CardWatcher>(*m_api, [handler = m_onCard](bool present) {
            if (handler)
                handler(present ? 1 : 0);
        });
    }
    return 1;
}

void PcscMiFareAccess::setOnCard(CardEvent handler)
{
    // Only stores the handler; the watcher's thread calls its own copy, so this assignment does
    // not touch what that thread is using.
    m_onCard = std::move(handler);
}

}  // namespace qv::card
