// Prepared statements: named parameters, executions, procedures and the server's errors.

#include "platform/fb/database.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using qv::fb::Error;
using qv::fb::Statement;
using qv::fb::StatementType;
using qv::fb::Transaction;
using qv::fb::Value;

class Statements : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::fb::Script(tmp.database()).executeText(QStringLiteral(
            "create table T (ID integer not null primary key, NM varchar(40), N integer);\n"
            "SET TERM ^ ;\n"
            "create procedure DOUBLE_IT (A integer) returns (R integer) as\n"
            "begin\n"
            "  R = :A * 2; -- the body's variable, not a parameter\n"
            "  suspend;\n"
            "end^\n"
            "SET TERM ; ^\n"
            "insert into T values (1, 'um', 10);\n"
            "insert into T values (2, 'dois: com dois pontos', 20);\n"));
    }

    qv::test::TempDatabase tmp;
    Transaction tr{tmp.database()};
};

TEST_F(Statements, NamedParameterUsedTwiceAndColonInLiteral)
{
    Statement st(tr, QStringLiteral(
        "select ID, 'x:y' as LIT from T where ID = :id or N = :ID * 10 order by ID"));
    EXPECT_EQ(QStringList{QStringLiteral("ID")}, st.paramNames());
    st.setParam(QStringLiteral("Id"), 2);
    st.open();
    const auto rows = st.fetchAll();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(Value(2), rows[0][0]);
    EXPECT_EQ(Value("x:y"), rows[0][1]);
    EXPECT_THROW(st.setParam(QStringLiteral("NOPE"), 1), Error);
}

TEST_F(Statements, PlanTellsWhetherAnIndexServes)
{
    const struct {
        const char* sql;
        const char* plano;
    } casos[] = {
        {"select NM from T where N = :N", "PLAN (T NATURAL)"},
        {"select NM from T where ID = :ID", "PLAN (T INDEX (RDB$PRIMARY"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_TRUE(Statement(tr, QLatin1String(c.sql)).plan().startsWith(QLatin1String(c.plano)));
    }
}

TEST_F(Statements, PreparedOnceRunManyTimes)
{
    Statement ins(tr, QStringLiteral("insert into T (ID, NM) values (:ID, :NM)"));
    ins.prepare();
    EXPECT_EQ(StatementType::Insert, ins.type());
    for (int id = 10; id < 20; ++id) {
        ins.setParam(QStringLiteral("ID"), id);
        ins.setParam(QStringLiteral("NM"), QStringLiteral("n%1").arg(id));
        EXPECT_EQ(1, ins.execute());
    }
    Statement upd(tr, QStringLiteral("update T set N = :N where ID >= :FROM"));
    upd.setParam(QStringLiteral("N"), 5);
    upd.setParam(QStringLiteral("FROM"), 10);
    EXPECT_EQ(10, upd.execute());
    upd.setParam(QStringLiteral("FROM"), 100);
    upd.run();
    EXPECT_EQ(0, upd.rowsAffected());

    // Rows a sub-select only reads are not rows affected.
    Statement none(tr, QStringLiteral("update T set N = 1 where ID = -1 and exists (select 1 from T where ID >= 10)"));
    EXPECT_EQ(0, none.execute());
    Statement del(tr, QStringLiteral("delete from T where ID in (select ID from T where ID >= 18)"));
    EXPECT_EQ(2, del.execute());
}

TEST_F(Statements, SelectExecutedReadsItsFirstRowThenFetches)
{
    Statement st(tr, QStringLiteral("select ID, NM from T order by ID"));
    st.execute();
    EXPECT_FALSE(st.eof());
    EXPECT_EQ(1, st.fieldByName(QStringLiteral("id")).asInteger());
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(QStringLiteral("dois: com dois pontos"), st.fieldByName(QStringLiteral("NM")).asString());
    EXPECT_FALSE(st.fetch());
    EXPECT_TRUE(st.eof());
    EXPECT_TRUE(st.fieldByName(QStringLiteral("NM")).isNull());
    EXPECT_THROW(st.fieldByName(QStringLiteral("MISSING")), Error);
}

TEST_F(Statements, ProcedureAndReturningOutputs)
{
    Statement proc(tr, QStringLiteral("execute procedure DOUBLE_IT(:A)"));
    proc.setParam(QStringLiteral("A"), 21);
    proc.execute();
    EXPECT_EQ(StatementType::ExecProcedure, proc.type());
    EXPECT_EQ(42, proc.fieldByName(QStringLiteral("R")).asInteger());

    Statement sel(tr, QStringLiteral("select R from DOUBLE_IT(:A)"));
    sel.setParam(QStringLiteral("A"), 5);
    sel.execute();
    EXPECT_EQ(10, sel.field(0).asInteger());

    Statement ret(tr, QStringLiteral("update T set N = N + 1 where ID = :ID returning N, old.N as WAS"));
    ret.setParam(QStringLiteral("ID"), 1);
    ret.execute();
    EXPECT_EQ(11, ret.fieldByName(QStringLiteral("N")).asInteger());
    EXPECT_EQ(10, ret.fieldByName(QStringLiteral("WAS")).asInteger());
}

TEST_F(Statements, ExecuteBlockTakesHeaderParameters)
{
    Statement st(tr, QStringLiteral(
        "execute block (X integer = :X) returns (Y integer) as\n"
        "declare Z integer;\n"
        "begin Z = :X + 1; Y = :Z * 3; suspend; end"));
    EXPECT_EQ(QStringList{QStringLiteral("X")}, st.paramNames());
    st.setParam(QStringLiteral("X"), 4);
    st.execute();
    EXPECT_EQ(15, st.fieldByName(QStringLiteral("Y")).asInteger());
}

TEST_F(Statements, ServerErrorsCarryTheServersText)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* inText;
        int sqlCode;
        bool unique;
    } cases[] = {
        {"unknown table", "select * from NO_SUCH_TABLE", "NO_SUCH_TABLE", -204, false},
        {"syntax", "selec 1 from RDB$DATABASE", "Token unknown", -104, false},
        {"duplicate key", "insert into T (ID) values (1)", "PRIMARY or UNIQUE KEY", -803, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement st(tr, QString::fromLatin1(c.sql));
        try {
            st.execute();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(c.inText))) << e.text().toStdString();
            EXPECT_EQ(c.sqlCode, e.sqlCode());
            EXPECT_NE(0, e.gdsCode());
            EXPECT_EQ(c.unique, e.isUniqueViolation());
            EXPECT_FALSE(e.isLockConflict());
        }
    }
    // The transaction is still usable after the failures.
    Statement ok(tr, QStringLiteral("select count(*) from T"));
    ok.execute();
    EXPECT_EQ(2, ok.field(0).asInteger());
}

TEST_F(Statements, ServerTimeIsNow)
{
    const QDateTime server = tmp.database().serverTimestamp();
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_LT(std::abs(qv::fb::serverTimestamp(tr).secsTo(server)), 120);
}

}  // namespace

namespace {

TEST(Scripts, RunInOrderAndReportFailures)
{
    qv::test::TempDatabase tmp;
    qv::fb::Script script(tmp.database());
    const auto failures = script.executeAll(qv::fb::splitScript(QStringLiteral(
        "SET SQL DIALECT 3;\n"
        "create table S (ID integer not null primary key, TX varchar(20));\n"
        "insert into S values (1, 'a:b; c');\n"
        "insert into S values (1, 'duplicate');\n"
        "COMMIT WORK;\n"
        "insert into S values (2, 'depois');\n")));
    ASSERT_EQ(1u, failures.size());
    EXPECT_EQ(3, failures[0].index);
    EXPECT_TRUE(failures[0].error.isUniqueViolation());

    EXPECT_THROW(script.execute({QStringLiteral("insert into S values (3, 'x')"), QStringLiteral("bad sql"),
                                 QStringLiteral("insert into S values (4, 'y')")}),
                 Error);
    Transaction tr(tmp.database());
    Statement st(tr, QStringLiteral("select list(ID) from (select ID from S order by ID)"));
    st.execute();
    EXPECT_EQ(QStringLiteral("1,2,3"), st.field(0).asString()) << "stops at the first failure, earlier work kept";
    Statement tx(tr, QStringLiteral("select TX from S where ID = 1"));
    tx.execute();
    EXPECT_EQ(QStringLiteral("a:b; c"), tx.field(0).asString());
}

}  // namespace

namespace {

TEST_F(Statements, FirstRowOfASelectWithItsParameters)
{
    struct Case {
        const char* name;
        const char* sql;
        qv::fb::Params params;
        std::optional<qv::fb::Row> expected;
    };
    const Case cases[] = {
        {"one row by two parameters", "select ID, NM from T where N = :N and ID = :ID",
         {{QStringLiteral("N"), 20}, {QStringLiteral("ID"), 2}}, qv::fb::Row{Value(2), Value("dois: com dois pontos")}},
        {"first of several in order", "select ID from T order by ID desc", {}, qv::fb::Row{Value(2)}},
        {"no row", "select ID from T where ID = :ID", {{QStringLiteral("ID"), 99}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, qv::fb::firstRow(tr, QString::fromUtf8(c.sql), c.params));
    }
    EXPECT_THROW(qv::fb::firstRow(tr, QStringLiteral("select ID from T where ID = :ID"), {{QStringLiteral("X"), 1}}),
                 Error);
}

}  // namespace
