#pragma once
// What a table's columns accept, as the catalogue tells it: the character set and length of
// its texts and which columns refuse NULL. Lets a caller refuse a value before the server does.

#include <QString>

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
};

// The stored (not computed) columns of `table` in their order; empty when it has none.
std::vector<ColumnRule> readColumnRules(Transaction& transaction, const QString& table);

// The first character of `text` that character set `charSetId` has no place for. Sets this
// layer does not map (other than NONE, OCTETS, ASCII, UTF8, UNICODE_FSS, ISO8859_1 and WIN1252)
// are left to the server.
std::optional<char32_t> firstCharOutside(const QString& text, int charSetId);

// Characters as the server counts them (code points, not UTF-16 units).
int characterCount(const QString& text);

}  // namespace qv::fb
