#include "service/henry8x_protocol.h"

#include <algorithm>
#include <utility>

namespace qv::service::henry8x {

namespace {

constexpr QLatin1StringView kOnlineRequestCommands[] = {QLatin1StringView("+REON+000+0"),
                                                        QLatin1StringView("+REON+00+0")};
constexpr QLatin1StringView kPassageDoneCommand{"+REON+000+1"};
constexpr qsizetype kCommandMaxLength = 20;
constexpr qsizetype kOnlineRequestFields = 6;

bool isSeparator(QChar c)
{
    return c == u']' || c == u'[' || c == u'+';
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Blanks and control characters at both ends go, as the controller pads its fields.
QString trimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// One byte per character; a character the link cannot carry becomes a single "?".
QByteArray latin1Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF) {
            bytes.append(static_cast<char>(c.unicode()));
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.append('?');
    }
    return bytes;
}

// Answers must carry the request's index unchanged; an index that would shift the fields
// of the answer is refused rather than sent.
const QString& checkedIndex(const QString& index)
{
    const bool ok = index.size() == 2 && std::all_of(index.cbegin(), index.cend(), [](QChar c) {
        return c.unicode() > u' ' && c.unicode() <= 0xFF && c.unicode() != 0x7F && !isSeparator(c);
    });
    if (!ok)
        throw ProtocolError("Índice de mensagem inválido para o equipamento: \"" + utf8(index) + "\"");
    return index;
}

QString withoutSeparators(QString text)
{
    for (QChar& c : text) {
        if (isSeparator(c))
            c = u' ';
    }
    return text;
}

}  // namespace

std::uint8_t checkByte(QByteArrayView textBytes)
{
    std::uint8_t check = 0;
    for (const char byte : textBytes)
        check ^= static_cast<std::uint8_t>(byte);
    const auto length = static_cast<std::uint32_t>(textBytes.size());
    check ^= static_cast<std::uint8_t>(length & 0xFF);
    check ^= static_cast<std::uint8_t>((length >> 8) & 0xFF);
    return check;
}

QByteArray montarPacote(const QString& texto)
{
    const QByteArray text = latin1Bytes(texto);
    if (text.size() > kMaxTextLength)
        throw ProtocolError("Mensagem longa demais para o equipamento: " + std::to_string(text.size()) + " bytes");

    QByteArray frame;
    frame.reserve(text.size() + kFrameOverhead);
    frame.append(static_cast<char>(kFrameStart));
    frame.append(static_cast<char>(text.size() & 0xFF));
    frame.append(static_cast<char>((text.size() >> 8) & 0xFF));
    frame.append(text);
    frame.append(static_cast<char>(checkByte(text)));
    frame.append(static_cast<char>(kFrameEnd));
    return frame;
}

QString grantMessage(const QString& index, int grantCode)
{
    return checkedIndex(index) + QStringLiteral("+REON+00+") + QString::number(grantCode)
        + QStringLiteral("]3]L I B E R A D O]1");
}

QString denyMessage(const QString& index, const QString& message, int code)
{
    return checkedIndex(index) + QStringLiteral("+REON+00+30]3]") + withoutSeparators(message) + u']'
        + QString::number(code);
}

QString onlineErrorMessage()
{
    return denyMessage(QString(kOwnIndex), QString(kOnlineErrorText), kDenyCode);
}

QString clockMessage(const QDateTime& serverTime)
{
    if (!serverTime.isValid())
        throw ProtocolError("Data e hora inválida para o relógio do equipamento");
    return QStringLiteral("01+EH+00+") + serverTime.toString(u"dd/MM/yy HH:mm:ss") + QStringLiteral("]00/00/00]00/00/00");
}

QString cardListEntryMessage(qint64 credenciadoId, const QString& nuSmartcard)
{
    if (std::any_of(nuSmartcard.cbegin(), nuSmartcard.cend(), isSeparator))
        throw ProtocolError("Número de cartão inválido para o equipamento: \"" + utf8(nuSmartcard) + "\"");
    return QStringLiteral("01+ECAR+00+1+A[") + QString::number(credenciadoId) + u'[' + nuSmartcard
        + QStringLiteral("[01/01/2000 00:00:01[31/12/2020 23:59:59[1[1[0[[[[BM[2[1[1[0[[0");
}

ReceivedMessage parseMessage(const QString& text)
{
    ReceivedMessage message;
    message.text = text;
    message.fields = text.split(u']');
    const QString& first = message.fields.constFirst();
    message.index = first.left(2);
    message.command = trimControl(first.mid(2, kCommandMaxLength));
    if (std::find(std::begin(kOnlineRequestCommands), std::end(kOnlineRequestCommands), message.command)
        != std::end(kOnlineRequestCommands))
        message.kind = Command::OnlineRequest;
    else if (message.command == kPassageDoneCommand)
        message.kind = Command::PassageDone;
    return message;
}

OnlineRequest parseOnlineRequest(const ReceivedMessage& message)
{
    if (message.kind != Command::OnlineRequest)
        throw MessageError("Mensagem do equipamento não é uma requisição online: " + utf8(message.text));
    if (message.fields.size() < kOnlineRequestFields)
        throw MessageError("Requisição do equipamento com " + std::to_string(message.fields.size())
                           + " campos, esperados " + std::to_string(kOnlineRequestFields) + ": "
                           + utf8(message.text));

    OnlineRequest request;
    request.index = message.index;
    request.code = message.fields.at(1);

    const QString time = trimControl(message.fields.at(2));
    request.eventTime = QDateTime::fromString(time, u"d/M/yyyy H:m:s");
    if (!request.eventTime.isValid())
        throw MessageError("Data e hora inválida na requisição do equipamento: \"" + utf8(time) + "\"");

    bool ok = false;
    request.reader = trimControl(message.fields.at(5)).toInt(&ok);
    if (!ok)
        throw MessageError("Leitora inválida na requisição do equipamento: \"" + utf8(message.fields.at(5)) + "\"");
    return request;
}

QString describe(FrameError error)
{
    switch (error) {
    case FrameError::None: return QStringLiteral("sem erro");
    case FrameError::BadStart: return QStringLiteral("bytes fora de um pacote");
    case FrameError::BadCheck: return QStringLiteral("byte de verificação não confere");
    case FrameError::BadEnd: return QStringLiteral("pacote sem o byte final");
    case FrameError::TooLong: return QStringLiteral("pacote longo demais");
    case FrameError::Overflow: return QStringLiteral("excesso de dados não lidos");
    case FrameError::Incomplete: return QStringLiteral("pacote incompleto no tempo limite");
    }
    return QStringLiteral("erro desconhecido");
}

FrameReader::FrameReader() : FrameReader(Limits{}) {}

FrameReader::FrameReader(Limits limits) : m_limits(limits) {}

void FrameReader::feed(QByteArrayView bytes, Clock::time_point now, std::optional<Clock::time_point> since)
{
    if (bytes.isEmpty())
        return;
    m_pending.append(bytes);
    m_reads.push_back({m_consumed + m_pending.size(), now, since.value_or(now)});
    process(0);
}

void FrameReader::expire(Clock::time_point now)
{
    // A frame found after the dropped one may have started as long ago, and go as well.
    for (auto limit = deadline(); limit && now >= *limit; limit = deadline())
        process(skip(0, FrameError::Incomplete));
}

std::optional<FrameReader::Clock::time_point> FrameReader::deadline() const
{
    if (m_pending.isEmpty())
        return std::nullopt;
    return m_reads.front().at + m_limits.maxFrameWait;
}

FrameReader::Attempt FrameReader::parseAt(qsizetype pos) const
{
    const auto byte = [this](qsizetype i) { return static_cast<std::uint8_t>(m_pending[i]); };
    const qsizetype available = m_pending.size() - pos;
    if (available < 3)
        return {};
    const qsizetype length = byte(pos + 1) | (qsizetype(byte(pos + 2)) << 8);
    if (length > m_limits.maxTextLength)
        return {Parse::Invalid, FrameError::TooLong};
    if (available < length + kFrameOverhead)
        return {};
    if (byte(pos + 3 + length) != checkByte(QByteArrayView(m_pending).sliced(pos + 3, length)))
        return {Parse::Invalid, FrameError::BadCheck};
    if (byte(pos + 4 + length) != kFrameEnd)
        return {Parse::Invalid, FrameError::BadEnd};
    return {Parse::Complete, FrameError::None, length};
}

void FrameReader::process(qsizetype pos)
{
    while (pos < m_pending.size()) {
        if (static_cast<std::uint8_t>(m_pending[pos]) != kFrameStart) {
            pos = skip(pos, FrameError::BadStart);
            continue;
        }
        const Attempt attempt = parseAt(pos);
        if (attempt.result == Parse::Complete) {
            deliver(pos, attempt.length);
            pos += attempt.length + kFrameOverhead;
        } else if (attempt.result == Parse::Invalid) {
            pos = skip(pos, attempt.error);
        } else if (m_queuedBytes + m_pending.size() - pos > m_limits.maxBufferedBytes) {
            pos = skip(pos, FrameError::Overflow);
        } else {
            break;
        }
    }
    m_pending.remove(0, pos);
    m_consumed += pos;
    while (!m_reads.empty() && m_reads.front().end <= m_consumed)
        m_reads.pop_front();
}

qsizetype FrameReader::skip(qsizetype pos, FrameError reason)
{
    const bool atStart = static_cast<std::uint8_t>(m_pending[pos]) == kFrameStart;
    const qsizetype next = m_pending.indexOf(static_cast<char>(kFrameStart), atStart ? pos + 1 : pos);
    const qsizetype end = next < 0 ? m_pending.size() : next;
    note(reason, end - pos);
    return end;
}

void FrameReader::deliver(qsizetype pos, qsizetype length)
{
    // Empty texts cost their framing, so a flood of them is bounded too.
    if (m_queuedBytes + length + kFrameOverhead > m_limits.maxBufferedBytes)
        return note(FrameError::Overflow, length + kFrameOverhead);
    // The read that brought the frame's first byte.
    const qint64 first = m_consumed + pos;
    const auto read = std::find_if(m_reads.begin(), m_reads.end(), [first](const Read& r) { return r.end > first; });
    m_complete.push_back({m_pending.sliced(pos + 3, length), read != m_reads.end() ? read->since : Clock::now()});
    m_queuedBytes += length + kFrameOverhead;
}

void FrameReader::note(FrameError reason, qsizetype bytes)
{
    // Bounded however the bytes are spread: a reason like the last one adds to it.
    constexpr std::size_t kMaxRecords = 32;
    if (!m_discarded.empty() && (m_discarded.back().reason == reason || m_discarded.size() >= kMaxRecords))
        m_discarded.back().bytes += bytes;
    else
        m_discarded.push_back({reason, bytes});
}

std::optional<QString> FrameReader::takeText()
{
    std::optional<Frame> frame = takeFrame();
    if (!frame)
        return std::nullopt;
    return std::move(frame->text);
}

std::optional<FrameReader::Frame> FrameReader::takeFrame()
{
    if (m_complete.empty())
        return std::nullopt;
    Complete complete = std::move(m_complete.front());
    m_complete.pop_front();
    m_queuedBytes -= complete.text.size() + kFrameOverhead;
    return Frame{QString::fromLatin1(complete.text), complete.since};
}

std::vector<FrameReader::Discarded> FrameReader::takeDiscarded()
{
    return std::exchange(m_discarded, {});
}

void FrameReader::reset()
{
    *this = FrameReader(m_limits);
}

}  // namespace qv::service::henry8x
