#pragma once
// Frames and message texts of the Henry 8X access controller link, free of sockets so the
// driver, the fake controller and the tests share one definition of every byte.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>

namespace qv::service::henry8x {

inline constexpr std::uint8_t kFrameStart = 0x02;
inline constexpr std::uint8_t kFrameEnd = 0x03;
// Start, two length bytes, check byte and end around the text.
inline constexpr qsizetype kFrameOverhead = 5;
// The length travels in two bytes.
inline constexpr qsizetype kMaxTextLength = 0xFFFF;

// Index the service puts on messages of its own rather than answers.
inline constexpr QLatin1StringView kOwnIndex{"01"};
inline constexpr int kGrantCode = 1;
inline constexpr int kDenyCode = 1;
inline constexpr QLatin1StringView kOnlineErrorText{"ERRO ONLINE QUADRIVOSRV"};
inline constexpr QLatin1StringView kDatabaseDownText{"DB DESCONECTADO"};

// A text that cannot be put on the link (bad index, separators inside a value, too long).
class ProtocolError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A received text that lacks what its command needs.
class MessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exclusive-or of every text byte and both length bytes.
std::uint8_t checkByte(QByteArrayView textBytes);

// The frame of one message text. Characters outside Latin-1 go out as "?" so that the
// length always matches the bytes sent. Throws ProtocolError above kMaxTextLength bytes.
QByteArray montarPacote(const QString& texto);

// Grant of a request: index + "+REON+00+" + code + "]3]L I B E R A D O]1".
QString grantMessage(const QString& index, int grantCode);
// Deny of a request: index + "+REON+00+30]3]" + message + "]" + code. Field separators in
// the message are sent as blanks so that no message can add fields of its own.
QString denyMessage(const QString& index, const QString& message, int code);
// The answer of a request whose handling failed, always with the service's own index.
QString onlineErrorMessage();
// Controller clock: "01+EH+00+dd/mm/yy hh:nn:ss]00/00/00]00/00/00". Throws ProtocolError
// for an invalid time.
QString clockMessage(const QDateTime& serverTime);
// One card of the on/off card list, with the fixed validity window the controller expects.
// Throws ProtocolError when the card number holds a field separator.
QString cardListEntryMessage(qint64 credenciadoId, const QString& nuSmartcard);

enum class Command {
    OnlineRequest,   // "+REON+000+0" or "+REON+00+0": a card or ticket waits for an answer
    PassageDone,     // "+REON+000+1": logged, never answered
    Other,           // ignored, never answered
};

// A text read from the controller, split the way every command is read.
struct ReceivedMessage {
    QString text;
    QStringList fields;   // separated by "]"
    QString index;        // first two characters of field 0
    QString command;      // field 0 from its third character, at most 20, trimmed
    Command kind = Command::Other;
};

ReceivedMessage parseMessage(const QString& text);

struct OnlineRequest {
    QString index;
    QString code;          // field 1 as read: card number or ticket code
    QDateTime eventTime;   // field 2, "dd/mm/yyyy hh:nn:ss" in the controller's local time
    int reader = 0;        // field 5
};

// Throws MessageError when the message is not an online request, has too few fields, or its
// time or reader field cannot be read.
OnlineRequest parseOnlineRequest(const ReceivedMessage& message);

enum class FrameError {
    None,
    BadStart,      // a byte other than the start byte where a frame must begin
    BadCheck,      // check byte does not match the text
    BadEnd,        // a byte other than the end byte after the check byte
    TooLong,       // declared length above the reader's limit
    Overflow,      // more unread text held than the reader's limit
};

QString describe(FrameError error);

// Cuts the byte stream of one link into message texts. Bytes may arrive in any pieces: a
// frame split across reads waits for its rest, several frames in one read are each
// delivered once. The first violation of the framing stops the reader in an error state
// (texts completed before it can still be taken) until reset(): the link can no longer be
// trusted to be in step and should be answered with the error message and reconnected.
class FrameReader {
public:
    struct Limits {
        qsizetype maxTextLength = kMaxTextLength;
        // Unread complete frames plus the text of the frame being read.
        qsizetype maxBufferedBytes = 256 * 1024;
    };

    FrameReader();
    explicit FrameReader(Limits limits);

    // Bytes after an error are ignored.
    void feed(QByteArrayView bytes);
    // Oldest complete text not taken yet.
    std::optional<QString> takeText();

    bool hasError() const { return m_error != FrameError::None; }
    FrameError error() const { return m_error; }
    // Inside a frame that has not ended yet, e.g. a truncated one.
    bool inFrame() const { return !hasError() && m_state != State::Start; }
    qsizetype bufferedBytes() const { return m_bufferedBytes; }

    void reset();

private:
    enum class State { Start, LengthLow, LengthHigh, Text, Check, End };

    void fail(FrameError error);
    void completeFrame();

    Limits m_limits;
    State m_state = State::Start;
    FrameError m_error = FrameError::None;
    qsizetype m_length = 0;
    QByteArray m_text;
    std::deque<QByteArray> m_complete;
    qsizetype m_bufferedBytes = 0;
};

}  // namespace qv::service::henry8x
