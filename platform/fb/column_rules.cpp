#include "platform/fb/column_rules.h"

#include "platform/fb/statement.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qv::fb {

namespace {

enum : int { csNone = 0, csOctets = 1, csAscii = 2, csUnicodeFss = 3, csUtf8 = 4, csIso8859_1 = 21, csWin1252 = 53 };
enum : int { typeShort = 7, typeLong = 8, typeInt64 = 16, typeChar = 14, typeVarChar = 37, typeBlob = 261 };

// The characters of Windows-1252 at 0x80 to 0x9F; the others of that range are unassigned.
constexpr std::array<char32_t, 27> kWin1252Extra = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                                   0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                                   0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

bool fits(char32_t c, int charSetId)
{
    switch (charSetId) {
    case csAscii:
        return c < 0x80;
    case csIso8859_1:
        return c <= 0xFF;
    case csWin1252:
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
        return std::find(kWin1252Extra.begin(), kWin1252Extra.end(), c) != kWin1252Extra.end();
    default:
        return true;
    }
}

}  // namespace

std::vector<ColumnRule> readColumnRules(Transaction& transaction, const QString& table)
{
    Statement st(transaction,
                 QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
                                "f.RDB$CHARACTER_SET_ID, f.RDB$CHARACTER_LENGTH, "
                                "coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION "
                                "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                "where rf.RDB$RELATION_NAME = :TABELA and f.RDB$COMPUTED_BLR is null "
                                "order by rf.RDB$FIELD_POSITION"));
    st.setParam(QStringLiteral("TABELA"), table.trimmed().toUpper());
    st.open();
    std::vector<ColumnRule> rules;
    while (st.fetch()) {
        ColumnRule r;
        r.name = st.field(0).asString();
        const int type = st.field(1).isNull() ? 0 : int(st.field(1).asInt64());
        const int subType = st.field(2).isNull() ? 0 : int(st.field(2).asInt64());
        r.text = type == typeChar || type == typeVarChar || (type == typeBlob && subType == 1);
        if (r.text) {
            r.charSet = st.field(3).isNull() ? csNone : int(st.field(3).asInt64());
            r.charLength = type == typeBlob || st.field(4).isNull() ? 0 : int(st.field(4).asInt64());
        }
        r.notNull = st.field(5).asInt64() != 0;
        const int precision = st.field(7).isNull() ? 0 : int(st.field(7).asInt64());
        r.exact = exactRange(type, precision, r.minUnits, r.maxUnits);
        if (r.exact) r.scale = st.field(6).isNull() ? 0 : -int(st.field(6).asInt64());
        rules.push_back(std::move(r));
    }
    st.close();
    return rules;
}

bool exactRange(int fieldType, int precision, std::int64_t& minUnits, std::int64_t& maxUnits)
{
    switch (fieldType) {
    case typeShort: maxUnits = std::numeric_limits<std::int16_t>::max(); break;
    case typeLong: maxUnits = std::numeric_limits<std::int32_t>::max(); break;
    case typeInt64: maxUnits = std::numeric_limits<std::int64_t>::max(); break;
    default: return false;
    }
    minUnits = -maxUnits - 1;
    if (precision > 0 && precision < 19) {
        std::int64_t limite = 1;
        for (int i = 0; i < precision; ++i) limite *= 10;
        maxUnits = std::min(maxUnits, limite - 1);
        minUnits = std::max(minUnits, -(limite - 1));
    }
    return true;
}

std::optional<char32_t> firstCharOutside(const QString& text, int charSetId)
{
    for (const char32_t c : text.toUcs4())
        if (!fits(c, charSetId)) return c;
    return std::nullopt;
}

int characterCount(const QString& text)
{
    return int(text.toUcs4().size());
}

}  // namespace qv::fb
