#include "platform/fb/sql_params.h"

#include "platform/fb/sql_scan.h"

#include <QRegularExpression>

namespace qv::fb {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Routine definitions use ":variable" in their bodies and take no parameters.
bool definesRoutine(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(create\\s+or\\s+alter|create|alter|recreate)\\s+"
                       "(procedure|trigger|function|package)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

bool isExecuteBlock(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*execute\\s+block\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

}  // namespace

ParsedSql parseNamedParams(const QString& sql)
{
    ParsedSql out;
    if (definesRoutine(sql)) {
        out.sql = sql;
        return out;
    }
    const bool block = isExecuteBlock(sql);
    const qsizetype n = sql.size();
    out.sql.reserve(n);
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        if (const qsizetype skip = sqlSpanAt(sql, i).length) {
            out.sql += QStringView(sql).mid(i, skip);
            i += skip;
            continue;
        }
        const QChar c = sql[i];
        if (block && depth == 0 && (c == u'a' || c == u'A') && i + 1 < n
            && (sql[i + 1] == u's' || sql[i + 1] == u'S') && (i == 0 || !isNameChar(sql[i - 1]))
            && (i + 2 == n || !isNameChar(sql[i + 2]))) {
            out.sql += QStringView(sql).mid(i);  // the block's body: its ":x" are variables
            break;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u'?') {
            out.positions.append(QString());
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.positions.append(sql.mid(i + 1, j - i - 1).toUpper());
            out.sql += u'?';
            i = j;
            continue;
        } else if (isNameChar(c)) {
            // Copy a whole word so that a name with ":" inside cannot start here.
            qsizetype j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            if (!(block && depth == 0)) {
                out.sql += QStringView(sql).mid(i, j - i);
                i = j;
                continue;
            }
        }
        out.sql += c;
        ++i;
    }
    return out;
}

}  // namespace qv::fb
