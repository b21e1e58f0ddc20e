#pragma once
// Spreadsheet export in the old ".xls" record format (BIFF2): the writer puts out the records
// its caller asks for, in that order, and keeps no cell table of its own.

#include "platform/currency/currency.h"

#include <QFlags>
#include <QSaveFile>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace qv {

enum TAtributCell : unsigned {
    acHidden = 1u << 0,
    acLocked = 1u << 1,
    acShaded = 1u << 2,
    acBottomBorder = 1u << 3,
    acTopBorder = 1u << 4,
    acRightBorder = 1u << 5,
    acLeftBorder = 1u << 6,
    acLeft = 1u << 7,
    acCenter = 1u << 8,
    acRight = 1u << 9,
    acFill = 1u << 10,
};
Q_DECLARE_FLAGS(TSetOfAtribut, TAtributCell)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSetOfAtribut)

class XlsWriteError : public std::runtime_error {
public:
    explicit XlsWriteError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Writes one worksheet file. The bytes go to a temporary file beside the target, which
// close() renames over it; a writer destroyed before close() (an error on the way) leaves
// the target as it was and no half-written file behind. Every failure throws XlsWriteError.
// Rows and columns are 0-based, row first.
class TXLSWriter {
public:
    // The column bound WriteDimension writes; a caller may narrow it before.
    quint16 maxCols = 100;
    static constexpr quint16 maxRows = 65535;
    // Longest text a LABEL can carry (its length is one byte).
    static constexpr int maxLabelLength = 255;

    explicit TXLSWriter(const QString& vFileName);
    TXLSWriter(const TXLSWriter&) = delete;
    TXLSWriter& operator=(const TXLSWriter&) = delete;

    void WriteBOF();
    void WriteCodePage();
    void WriteDimension();
    void WriteEOF();

    void CellWord(quint16 row, quint16 col, quint16 aValue, TSetOfAtribut vAtribut = {});
    void CellDouble(quint16 row, quint16 col, double aValue, TSetOfAtribut vAtribut = {});
    // Texts longer than maxLabelLength are cut; characters outside Windows-1252 become "?".
    void CellStr(quint16 row, quint16 col, const QString& aValue, TSetOfAtribut vAtribut = {});
    // INTEGER when the value fits its unsigned 16 bits, NUMBER otherwise.
    void CellInteger(quint16 row, quint16 col, qint64 aValue, TSetOfAtribut vAtribut = {});
    void CellCurrency(quint16 row, quint16 col, qv::Currency aValue, TSetOfAtribut vAtribut = {});

    // One cell for a field's value, by its type: texts, Booleans ("True"/"False"), dates
    // ("dd/MM/yyyy"), times ("hh:mm:ss") and date-times as LABEL; 8-to-32-bit integers through
    // CellInteger; floating point, 64-bit integers and qv::Currency as NUMBER; a null value or
    // any other type as an empty LABEL.
    void WriteField(quint16 row, quint16 col, const QVariant& field);

    // Publishes the file under its name, replacing any earlier one.
    void close();

private:
    void writeRecord(quint16 id, const QByteArray& data);

    QSaveFile m_file;
    QString m_fileName;
};

}  // namespace qv
