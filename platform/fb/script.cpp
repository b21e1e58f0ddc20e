#include "platform/fb/script.h"

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QRegularExpression>

namespace qv::fb {

namespace {

// Length of a quoted text or comment starting at i, or 0.
qsizetype skippable(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n && s[j] != c)
            ++j;
        return std::min(j + 1, n) - i;  // a doubled quote reads as two quoted texts in a row
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        const qsizetype e = s.indexOf(u'\n', i);
        return (e < 0 ? n : e) - i;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
        return (e < 0 ? n : e + 2) - i;
    }
    return 0;
}

// The text without comments, to tell an empty statement from a real one.
bool onlyComments(const QString& s)
{
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype skip = skippable(s, i);
        if (skip && s[i] != u'\'' && s[i] != u'"') {
            i += skip;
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
        if (const qsizetype skip = skippable(text, i)) {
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
