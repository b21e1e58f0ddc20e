#include "services/un_XLSExport.h"

#include "platform/ini/win1252.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

#include <bit>

namespace qv {
namespace {

constexpr quint16 idBof = 0x0809;
constexpr quint16 idCodePage = 0x0042;
constexpr quint16 idDimensions = 0x0000;
constexpr quint16 idInteger = 0x0002;
constexpr quint16 idNumber = 0x0003;
constexpr quint16 idLabel = 0x0004;
constexpr quint16 idEof = 0x000A;

// The code page the label bytes are in; readers decode labels with it.
constexpr quint16 codePageWindows1252 = 1252;

void appendWord(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void appendDouble(QByteArray& out, double value)
{
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(value));
    out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
}

// Row, column and the three attribute bytes that open every BIFF2 cell record.
QByteArray cellHeader(quint16 row, quint16 col, TSetOfAtribut a)
{
    QByteArray out;
    appendWord(out, row);
    appendWord(out, col);

    quint8 protection = 0;
    if (a & acHidden) protection |= 0x80;
    if (a & acLocked) protection |= 0x40;

    quint8 format = 0;
    if (a & acShaded) format |= 0x80;
    if (a & acBottomBorder) format |= 0x40;
    if (a & acTopBorder) format |= 0x20;
    if (a & acRightBorder) format |= 0x10;
    if (a & acLeftBorder) format |= 0x08;
    if (a & acLeft) format |= 1;
    else if (a & acCenter) format |= 2;
    else if (a & acRight) format |= 3;
    else if (a & acFill) format |= 4;

    out.append(static_cast<char>(protection));
    out.append('\0');
    out.append(static_cast<char>(format));
    return out;
}

// Length of the text's first `limit` characters in UTF-16 units (a pair of surrogates is one).
qsizetype prefixOfCharacters(const QString& text, qsizetype limit)
{
    qsizetype end = 0;
    for (qsizetype count = 0; end < text.size() && count < limit; ++count) {
        const bool pair = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return end;
}

const QString dateFormat = QStringLiteral("dd/MM/yyyy");
const QString timeFormat = QStringLiteral("hh:mm:ss");

}  // namespace

TXLSWriter::TXLSWriter(const QString& vFileName) : m_file(vFileName), m_fileName(vFileName)
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        throw XlsWriteError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                .arg(vFileName, m_file.errorString()));
    }
}

void TXLSWriter::writeRecord(quint16 id, const QByteArray& data)
{
    QByteArray record;
    record.reserve(4 + data.size());
    appendWord(record, id);
    appendWord(record, static_cast<quint16>(data.size()));
    record.append(data);
    if (m_file.write(record) != record.size()) {
        throw XlsWriteError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                .arg(m_fileName, m_file.errorString()));
    }
}

void TXLSWriter::WriteBOF()
{
    QByteArray data;
    appendWord(data, 0);
    appendWord(data, 0x0010);   // worksheet
    appendWord(data, 0);
    writeRecord(idBof, data);
}

void TXLSWriter::WriteCodePage()
{
    QByteArray data;
    appendWord(data, codePageWindows1252);
    writeRecord(idCodePage, data);
}

void TXLSWriter::WriteDimension()
{
    QByteArray data;
    appendWord(data, 0);
    appendWord(data, maxRows);
    appendWord(data, 0);
    appendWord(data, maxCols);
    writeRecord(idDimensions, data);
}

void TXLSWriter::WriteEOF()
{
    writeRecord(idEof, {});
}

void TXLSWriter::CellWord(quint16 row, quint16 col, quint16 aValue, TSetOfAtribut vAtribut)
{
    QByteArray data = cellHeader(row, col, vAtribut);
    appendWord(data, aValue);
    writeRecord(idInteger, data);
}

void TXLSWriter::CellDouble(quint16 row, quint16 col, double aValue, TSetOfAtribut vAtribut)
{
    QByteArray data = cellHeader(row, col, vAtribut);
    appendDouble(data, aValue);
    writeRecord(idNumber, data);
}

void TXLSWriter::CellStr(quint16 row, quint16 col, const QString& aValue, TSetOfAtribut vAtribut)
{
    // The length byte counts characters, each of which becomes one byte.
    const QByteArray text = qv::ini::encodeWindows1252(
        QStringView(aValue).left(prefixOfCharacters(aValue, maxLabelLength)));
    QByteArray data = cellHeader(row, col, vAtribut);
    data.append(static_cast<char>(std::min<qsizetype>(text.size(), maxLabelLength)));
    data.append(text.left(maxLabelLength));
    writeRecord(idLabel, data);
}

void TXLSWriter::CellInteger(quint16 row, quint16 col, qint64 aValue, TSetOfAtribut vAtribut)
{
    if (aValue >= 0 && aValue <= 0xFFFF) {
        CellWord(row, col, static_cast<quint16>(aValue), vAtribut);
    } else {
        CellDouble(row, col, static_cast<double>(aValue), vAtribut);
    }
}

void TXLSWriter::CellCurrency(quint16 row, quint16 col, qv::Currency aValue, TSetOfAtribut vAtribut)
{
    // The format holds numbers as doubles only: the nearest one to the exact amount.
    CellDouble(row, col, static_cast<double>(aValue.raw()) / qv::Currency::Scale, vAtribut);
}

void TXLSWriter::WriteField(quint16 row, quint16 col, const QVariant& field)
{
    if (field.isNull()) {
        CellStr(row, col, {});
        return;
    }
    if (field.metaType() == QMetaType::fromType<qv::Currency>()) {
        CellCurrency(row, col, field.value<qv::Currency>());
        return;
    }
    switch (field.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        CellStr(row, col, field.toString());
        break;
    case QMetaType::Bool:
        CellStr(row, col, field.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    case QMetaType::QDate:
        CellStr(row, col, field.toDate().toString(dateFormat));
        break;
    case QMetaType::QTime:
        CellStr(row, col, field.toTime().toString(timeFormat));
        break;
    case QMetaType::QDateTime:
        CellStr(row, col, field.toDateTime().toString(dateFormat + QLatin1Char(' ') + timeFormat));
        break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        CellInteger(row, col, field.toLongLong());
        break;
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        CellDouble(row, col, field.toDouble());
        break;
    default:
        CellStr(row, col, {});
        break;
    }
}

void TXLSWriter::close()
{
    if (!m_file.commit()) {
        throw XlsWriteError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                .arg(m_fileName, m_file.errorString()));
    }
}

}  // namespace qv
