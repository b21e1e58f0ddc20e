// Named parameters and script splitting: pure text work, no server.

#include "platform/fb/script.h"
#include "platform/fb/sql_params.h"
#include "platform/fb/sql_scan.h"

#include <gtest/gtest.h>

namespace {

using qv::fb::parseNamedParams;
using qv::fb::splitScript;
using qv::fb::SqlSpanKind;

// Quoted texts, quoted names and comments, each holding what would otherwise end a statement
// or start a parameter: the script splitter and the parameter reader must both pass over them.
TEST(SqlText, QuotesAndCommentsReadTheSameEverywhere)
{
    struct Case {
        const char* name;
        const char* span;   // at the start of the text
        const char* after;  // what follows it
        SqlSpanKind kind;
    } cases[] = {
        {"quoted text", "'a;b :X'", " from T", SqlSpanKind::Text},
        {"doubled quote stays inside", "'it''s; :X'", " from T", SqlSpanKind::Text},
        {"only doubled quotes", "''''", " from T", SqlSpanKind::Text},
        {"quoted name", "\"A;B :X\"", " from T", SqlSpanKind::Text},
        {"doubled quote in a quoted name", "\"A\"\";B :X\"", " from T", SqlSpanKind::Text},
        {"line comment ends before the break", "-- ; :X", "\nfrom T", SqlSpanKind::Comment},
        {"block comment", "/* ; :X '\n */", " from T", SqlSpanKind::Comment},
        {"unclosed quote runs to the end", "'a; :X from T", "", SqlSpanKind::Text},
        {"unclosed comment runs to the end", "/* ; :X from T", "", SqlSpanKind::Comment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString span = QString::fromUtf8(c.span);
        const QString after = QString::fromUtf8(c.after);
        const auto found = qv::fb::sqlSpanAt(span + after, 0);
        EXPECT_EQ(c.kind, found.kind);
        EXPECT_EQ(span.size(), found.length);

        const QString statement = QStringLiteral("select ") + span + after;
        const QStringList split = splitScript(statement + QStringLiteral(";"));
        ASSERT_EQ(1, split.size());
        EXPECT_TRUE(split.front().startsWith(statement));
        EXPECT_EQ(QStringList{"A"}, parseNamedParams(QStringLiteral("select :A, ") + span + after).positions);
    }
    EXPECT_EQ(SqlSpanKind::None, qv::fb::sqlSpanAt(u"select -1 / 2", 7).kind);
    EXPECT_EQ(0, qv::fb::sqlSpanAt(u"a", 5).length);
}

TEST(NamedParams, BecomePositionalOutsideQuotesAndComments)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* sent;
        QStringList positions;
    } cases[] = {
        {"one name used twice, any case", "select * from T where A = :Id or B = :ID",
         "select * from T where A = ? or B = ?", {"ID", "ID"}},
        {"colon inside a string literal", "update T set S = 'a:b :X' where ID = :ID",
         "update T set S = 'a:b :X' where ID = ?", {"ID"}},
        {"doubled quote does not end the literal", "select 'it''s :X' from T where A=:A",
         "select 'it''s :X' from T where A=?", {"A"}},
        {"quoted identifier", "select \"A:B\" from T where C = :C", "select \"A:B\" from T where C = ?", {"C"}},
        {"line comment", "select 1 -- :X\nfrom T where A = :A", "select 1 -- :X\nfrom T where A = ?", {"A"}},
        {"block comment", "select /* :X */ 1 from T where A=:A_1", "select /* :X */ 1 from T where A=?", {"A_1"}},
        {"no space around", "values(:A,:B)", "values(?,?)", {"A", "B"}},
        {"a bare question mark stays positional", "select * from T where A = ?", "select * from T where A = ?", {""}},
        {"execute block: header only",
         "execute block (X integer = :X) returns (Y integer) as declare Z integer; begin Z = :X; Y = :Z; suspend; end",
         "execute block (X integer = ?) returns (Y integer) as declare Z integer; begin Z = :X; Y = :Z; suspend; end",
         {"X"}},
        {"procedure body untouched",
         "create or alter procedure P (A integer) returns (B integer) as begin B = :A; suspend; end",
         "create or alter procedure P (A integer) returns (B integer) as begin B = :A; suspend; end", {}},
        {"trigger body untouched", "CREATE TRIGGER TG for T before insert as begin new.ID = :x; end",
         "CREATE TRIGGER TG for T before insert as begin new.ID = :x; end", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(QString::fromUtf8(c.sent), parsed.sql);
        EXPECT_EQ(c.positions, parsed.positions);
    }
}

TEST(ScriptSplit, HonoursTerminatorsQuotesAndComments)
{
    struct Case {
        const char* name;
        const char* script;
        QStringList statements;
    } cases[] = {
        {"plain statements", "create table A (X int);\n insert into A values (1) ;\n\n",
         {"create table A (X int)", "insert into A values (1)"}},
        {"last statement without terminator", "select 1 from RDB$DATABASE; select 2 from RDB$DATABASE",
         {"select 1 from RDB$DATABASE", "select 2 from RDB$DATABASE"}},
        {"semicolon in a literal and a comment", "insert into A values (';'); -- ; not here\n/* ; */ delete from A;",
         {"insert into A values (';')", "-- ; not here\n/* ; */ delete from A"}},
        {"set term around a procedure",
         "SET TERM ^ ;\nCREATE PROCEDURE P RETURNS (R INT) AS BEGIN R = 1; SUSPEND; END^\nSET TERM ; ^\nselect * from P;",
         {"CREATE PROCEDURE P RETURNS (R INT) AS BEGIN R = 1; SUSPEND; END", "select * from P"}},
        {"comment-only tail is dropped", "delete from A;\n-- the end\n", {"delete from A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.statements, splitScript(QString::fromUtf8(c.script)));
    }
}

}  // namespace
