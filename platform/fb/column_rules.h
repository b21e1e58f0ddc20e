#pragma once
// What a table's columns accept, as the catalogue tells it: the character set and length of
// its texts and which columns refuse NULL. Lets a caller refuse a value before the server does.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::fb {

class Transaction;

struct ColumnRule {
    QString name;
    bool text = false;     // CHAR, VARCHAR or a text BLOB
    int charSet = 0;       // Firebird character set id of a text
    int charLength = 0;    // CHAR/VARCHAR: characters it holds; 0: no limit (BLOB)
    bool notNull = false;
    // Exact numbers (SMALLINT, INTEGER, BIGINT, NUMERIC, DECIMAL): the decimals and the
    // range the column holds, in units of 10^-scale: the declared precision where there is
    // one (the server does not hold a value to it), else the storage's.
    bool exact = false;
    int scale = 0;
    std::int64_t minUnits = 0;
    std::int64_t maxUnits = 0;
};

// The stored (not computed) columns of `table` in their order; empty when it has none.
std::vector<ColumnRule> readColumnRules(Transaction& transaction, const QString& table);

// The range of an exact number column of this storage type (RDB$FIELD_TYPE 7, 8 or 16) and
// declared precision (0: none); false for any other type.
bool exactRange(int fieldType, int precision, std::int64_t& minUnits, std::int64_t& maxUnits);

// The first character of `text` that character set `charSetId` has no place for. Sets this
// layer does not map (other than NONE, OCTETS, ASCII, UTF8, UNICODE_FSS, ISO8859_1 and WIN1252)
// are left to the server.
std::optional<char32_t> firstCharOutside(const QString& text, int charSetId);

// Characters as the server counts them (code points, not UTF-16 units).
int characterCount(const QString& text);

}  // namespace qv::fb
