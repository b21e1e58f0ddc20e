#include "platform/fb/sql_scan.h"

namespace qv::fb {

SqlSpan sqlSpanAt(QStringView sql, qsizetype at)
{
    const qsizetype n = sql.size();
    if (at < 0 || at >= n) return {};
    const QChar c = sql[at];
    if (c == u'\'' || c == u'"') {
        qsizetype j = at + 1;
        while (j < n) {
            if (sql[j] == c) {
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return {SqlSpanKind::Text, j + 1 - at};
            }
            ++j;
        }
        return {SqlSpanKind::Text, n - at};
    }
    if (c == u'-' && at + 1 < n && sql[at + 1] == u'-') {
        const qsizetype e = sql.indexOf(u'\n', at);
        return {SqlSpanKind::Comment, (e < 0 ? n : e) - at};
    }
    if (c == u'/' && at + 1 < n && sql[at + 1] == u'*') {
        const qsizetype e = sql.indexOf(u"*/", at + 2);
        return {SqlSpanKind::Comment, (e < 0 ? n : e + 2) - at};
    }
    return {};
}

}  // namespace qv::fb
