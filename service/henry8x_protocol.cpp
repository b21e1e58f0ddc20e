#include "service/henry8x_protocol.h"

#include <algorithm>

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
    case FrameError::BadStart: return QStringLiteral("byte fora de um pacote");
    case FrameError::BadCheck: return QStringLiteral("byte de verificação não confere");
    case FrameError::BadEnd: return QStringLiteral("pacote sem o byte final");
    case FrameError::TooLong: return QStringLiteral("pacote longo demais");
    case FrameError::Overflow: return QStringLiteral("excesso de dados não lidos");
    }
    return QStringLiteral("erro desconhecido");
}

FrameReader::FrameReader() : FrameReader(Limits{}) {}

FrameReader::FrameReader(Limits limits) : m_limits(limits) {}

void FrameReader::feed(QByteArrayView bytes)
{
    qsizetype pos = 0;
    while (pos < bytes.size() && !hasError()) {
        const auto byte = static_cast<std::uint8_t>(bytes[pos]);
        switch (m_state) {
        case State::Start:
            if (byte != kFrameStart)
                return fail(FrameError::BadStart);
            m_state = State::LengthLow;
            ++pos;
            break;
        case State::LengthLow:
            m_length = byte;
            m_state = State::LengthHigh;
            ++pos;
            break;
        case State::LengthHigh:
            m_length |= qsizetype(byte) << 8;
            if (m_length > m_limits.maxTextLength)
                return fail(FrameError::TooLong);
            m_state = m_length == 0 ? State::Check : State::Text;
            ++pos;
            break;
        case State::Text: {
            // Text bytes are taken in one piece; the buffer grows only with bytes that came.
            const qsizetype take = std::min(m_length - m_text.size(), bytes.size() - pos);
            if (m_bufferedBytes + take > m_limits.maxBufferedBytes)
                return fail(FrameError::Overflow);
            m_text.append(bytes.sliced(pos, take));
            m_bufferedBytes += take;
            pos += take;
            if (m_text.size() == m_length)
                m_state = State::Check;
            break;
        }
        case State::Check:
            if (byte != checkByte(m_text))
                return fail(FrameError::BadCheck);
            m_state = State::End;
            ++pos;
            break;
        case State::End:
            if (byte != kFrameEnd)
                return fail(FrameError::BadEnd);
            completeFrame();
            ++pos;
            break;
        }
    }
}

void FrameReader::completeFrame()
{
    // Empty texts cost their framing, so a flood of them is bounded too.
    if (m_bufferedBytes + kFrameOverhead > m_limits.maxBufferedBytes)
        return fail(FrameError::Overflow);
    m_bufferedBytes += kFrameOverhead;
    m_complete.push_back(std::move(m_text));
    m_text = QByteArray();
    m_length = 0;
    m_state = State::Start;
}

std::optional<QString> FrameReader::takeText()
{
    if (m_complete.empty())
        return std::nullopt;
    const QByteArray text = std::move(m_complete.front());
    m_complete.pop_front();
    m_bufferedBytes -= text.size() + kFrameOverhead;
    return QString::fromLatin1(text);
}

void FrameReader::fail(FrameError error)
{
    m_error = error;
    // The frame in progress is worthless now; texts already complete stay to be taken.
    m_bufferedBytes -= m_text.size();
    m_text = QByteArray();
}

void FrameReader::reset()
{
    *this = FrameReader(m_limits);
}

}  // namespace qv::service::henry8x
