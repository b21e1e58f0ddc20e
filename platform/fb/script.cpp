#include "platform/fb/script.h"

#include "platform/fb/database.h"
#include "platform/fb/sql_scan.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QRegularExpression>

namespace qv::fb {

namespace {

// The text without comments, to tell an empty statement from a real one.
bool onlyComments(const QString& s)
{
    for (qsizetype i = 0; i < s.size();) {
        const SqlSpan span = sqlSpanAt(s, i);
        if (span.kind == SqlSpanKind::Comment) {
            i += span.length;
            continue;
        }
        if (!s[i].isSpace())
            return false;
        ++i;
    }
    return true;
}

const QRegularExpression& setTermPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*set\\s+term\\s+(\\S+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Client-side commands of script tools, which the server does not know.
bool isClientCommand(const QString& statement)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(set\\s+(term|sql\\s+dialect|autoddl|names)\\b|commit(\\s+work)?\\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

}  // namespace

QStringList splitScript(const QString& text)
{
    QStringList out;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto flush = [&](qsizetype end) {
        const QString statement = text.mid(start, end - start).trimmed();
        if (statement.isEmpty() || onlyComments(statement))
            return;
        const auto m = setTermPattern().match(statement);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            out.append(statement);
    };
    while (i < n) {
        if (const qsizetype skip = sqlSpanAt(text, i).length) {
            i += skip;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(terminator)) {
            flush(i);
            i += terminator.size();
            start = i;
            continue;
        }
        ++i;
    }
    flush(n);
    return out;
}

Script::Script(Database& db) : m_db(db) {}

void Script::execute(const QStringList& statements)
{
    for (const QString& sql : statements) {
        if (isClientCommand(sql))
            continue;
        Transaction tr(m_db);
        Statement st(tr, sql);
        st.setParamCheck(false);
        st.run();
        tr.commit();
    }
}

std::vector<Script::Failure> Script::executeAll(const QStringList& statements)
{
    std::vector<Failure> failures;
    for (int i = 0; i < statements.size(); ++i) {
        try {
            execute({statements[i]});
        } catch (const Error& e) {
            failures.push_back({i, statements[i], e});
        }
    }
    return failures;
}

void Script::executeText(const QString& text)
{
    execute(splitScript(text));
}

}  // namespace qv::fb
