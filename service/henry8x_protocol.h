#pragma once
// Frames and message texts of the Henry 8X access controller link, free of sockets so the
// driver, the fake controller and the tests share one definition of every byte.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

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
    BadStart,      // bytes outside a frame
    BadCheck,      // check byte does not match the text
    BadEnd,        // a byte other than the end byte after the check byte
    TooLong,       // declared length above the reader's limit
    Overflow,      // more unread bytes held than the reader's limit
    Incomplete,    // the rest of a frame did not come within the reader's wait
};

QString describe(FrameError error);

// Cuts the byte stream of one link into message texts. Bytes may arrive in any pieces: a
// frame split across reads waits for its rest, several frames in one read are each
// delivered once. A broken frame never holds the link: it is dropped, with the bytes up to
// the next start byte, and reading goes on from there, so that requests that came after it
// are still read. A frame whose rest has not come within `maxFrameWait` of its first byte
// is dropped the same way by expire(); one that declares more than `maxTextLength` at once.
class FrameReader {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        qsizetype maxTextLength = kMaxTextLength;
        // Unread complete frames plus the frame being read.
        qsizetype maxBufferedBytes = 256 * 1024;
        std::chrono::milliseconds maxFrameWait{300};
    };

    // Bytes thrown away, for the log.
    struct Discarded {
        FrameError reason = FrameError::None;
        qsizetype bytes = 0;
        bool operator==(const Discarded&) const = default;
    };

    FrameReader();
    explicit FrameReader(Limits limits);

    // A complete text with the earliest time its first byte may have arrived.
    struct Frame {
        QString text;
        Clock::time_point since;
    };

    // `now` is when the bytes arrived; the wait for a frame counts from its first byte.
    // `since`, when given, is the earliest they may have arrived: bytes that waited unread
    // while the reader's owner was busy carry the time of the read before.
    void feed(QByteArrayView bytes, Clock::time_point now = Clock::now(),
              std::optional<Clock::time_point> since = std::nullopt);
    // Drops the frame being read when its wait has run out by `now`.
    void expire(Clock::time_point now);
    // When the frame being read runs out of time; none when no frame is being read.
    std::optional<Clock::time_point> deadline() const;

    // Oldest complete text not taken yet.
    std::optional<QString> takeText();
    std::optional<Frame> takeFrame();
    // What was dropped since the last call, oldest first.
    std::vector<Discarded> takeDiscarded();

    // Inside a frame that has not ended yet, e.g. a truncated one.
    bool inFrame() const { return !m_pending.isEmpty(); }
    qsizetype bufferedBytes() const { return m_queuedBytes + m_pending.size(); }

    void reset();

private:
    enum class Parse { Complete, Incomplete, Invalid };
    struct Attempt {
        Parse result = Parse::Incomplete;
        FrameError error = FrameError::None;
        qsizetype length = 0;  // of the text
    };

    Attempt parseAt(qsizetype pos) const;
    // Reads frames from `pos` on and keeps what is left from the first unfinished one.
    void process(qsizetype pos);
    // Drops the bytes from `pos` up to the next start byte after it; answers where it stopped.
    qsizetype skip(qsizetype pos, FrameError reason);
    void deliver(qsizetype pos, qsizetype length);
    void note(FrameError reason, qsizetype bytes);

    Limits m_limits;
    // Bytes from the start byte of the frame being read on.
    QByteArray m_pending;
    // Bytes consumed before m_pending since the start, and where each read ended in that
    // count with its time: the time of a frame is the time of the read holding its first byte.
    qint64 m_consumed = 0;
    struct Read {
        qint64 end;
        Clock::time_point at;
        Clock::time_point since;
    };
    std::deque<Read> m_reads;
    struct Complete {
        QByteArray text;
        Clock::time_point since;
    };
    std::deque<Complete> m_complete;
    qsizetype m_queuedBytes = 0;
    std::vector<Discarded> m_discarded;
};

}  // namespace qv::service::henry8x
