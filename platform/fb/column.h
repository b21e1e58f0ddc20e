#pragma once
// Description of one output column, and a row of values as fetched.

#include "platform/fb/value.h"

#include <QString>

#include <vector>

namespace qv::fb {

enum class SqlType {
    Char, VarChar, SmallInt, Integer, BigInt, Float, Double, Date, Time, Timestamp,
    Blob, Boolean, Null, Other
};

struct Column {
    QString name;        // alias as the select names it (upper case unless quoted)
    QString field;       // underlying column name, empty for expressions
    QString relation;    // underlying table, empty for expressions
    SqlType type = SqlType::Other;
    int subType = 0;     // BLOB: 1 text, 0 binary
    int scale = 0;       // 0 or the number of decimals of a NUMERIC/DECIMAL (positive)
    int byteLength = 0;  // size in the message buffer
    int charLength = 0;  // CHAR/VARCHAR: length in characters
    int charSet = 0;     // Firebird character set id
    bool nullable = true;

    // NUMERIC/DECIMAL: read and written as qv::Currency.
    bool isScaled() const { return scale > 0; }
    bool isTextBlob() const { return type == SqlType::Blob && subType == 1; }
};

using Row = std::vector<Value>;

}  // namespace qv::fb
