/*
 * Builds a small set of Firebird tables in a test database, adds equipment rows and counts log
 * rows. Each helper opens its own transaction on the given database and commits it before
 * returning, so its work is visible to other connections at once and no state is kept between
 * calls. createAccessTables has to run before the others, which rely on its tables and generator.
 */
#include "tests/support/fake_access_tables.h"

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QStringList>

namespace qv::test {

namespace {

void run(qv::fb::Database& db, const QString& sql)
{
    qv::fb::Transaction transaction(db);
    qv::fb::Statement(transaction, sql).execute();
    transaction.commit();
}

// The SQL must name its parameter V. A count without grouping gives one row even when nothing
// matches, so the field is read without testing for a row.
int count(qv::fb::Database& db, const QString& sql, const QString& value)
{
    qv::fb::Transaction transaction(db);
    qv::fb::Statement statement(transaction, sql);
    statement.setParam(QStringLiteral("V"), value);
    statement.execute();
    const int n = statement.field(0).asInteger();
    transaction.commit();
    return n;
}

}  // namespace

void createAccessTables(qv::fb::Database& db)
{
    const QStringList ddl{
        QStringLiteral("create table ACS_EQUIPAMENTO (ID bigint not null primary key, "
                       "DE_EQUIPAMENTO varchar(30) character set ISO8859_1 not null, ACS_EQUIPMODELO_ID bigint, "
                       "TX_PARAMS varchar(3000) character set ISO8859_1, DH_ULTIMA_SINC timestamp, "
                       "FL_DEBUG smallint not null, GEN_SITUACAO_ID bigint not null)"),
        QStringLiteral("create table ACS_LOG (ID bigint not null primary key, "
                       "DE_LOG varchar(500) character set ISO8859_1 not null, DH_LOG timestamp not null, "
                       "GEN_SITUACAO_ID bigint)"),
        QStringLiteral("create table ACS_LOG_EQUIPAMENTO (ID bigint not null primary key, ACS_LOG_ID bigint not null, "
                       "ACS_EQUIPAMENTO_ID bigint not null)"),
        QStringLiteral("create table PARAMETROSIS (NM_PARAMETROSIS varchar(100) character set ISO8859_1 not null, "
                       "VL_PARAMETRO integer, FL_PARAMFLAG smallint, CD_PARAMHANDLE25 char(25))"),
        QStringLiteral("create generator GEN_ACS_EQUIPAMENTO_ID"),
        QStringLiteral("create generator GEN_ACS_LOG_ID"),
        QStringLiteral("create generator GEN_ACS_LOG_EQUIPAMENTO_ID"),
    };
    // One commit per statement, so a failure partway leaves the earlier tables in place. The
    // database must not hold these names yet.
    for (const QString& sql : ddl) run(db, sql);
}

std::int64_t addEquipment(qv::fb::Database& db, const QString& name, std::int64_t model, bool active,
                          const QString& params)
{
    qv::fb::Transaction transaction(db);
    // The generator supplies the ID and "returning" hands it back from the same statement, so no
    // second query is needed. DH_ULTIMA_SINC is left null.
    qv::fb::Statement statement(
        transaction, QStringLiteral("insert into ACS_EQUIPAMENTO (ID, DE_EQUIPAMENTO, ACS_EQUIPMODELO_ID, TX_PARAMS, "
                                    "FL_DEBUG, GEN_SITUACAO_ID) values (gen_id(GEN_ACS_EQUIPAMENTO_ID, 1), :NOME, "
                                    ":MODELO, :PARAMS, 0, :SITUACAO) returning ID"));
    statement.setParam(QStringLiteral("NOME"), name);
    statement.setParam(QStringLiteral("MODELO"), model);
    // An empty text, which is also the default argument, goes in as a default-made Value and not
    // as a zero-length string.
    statement.setParam(QStringLiteral("PARAMS"), params.isEmpty() ? qv::fb::Value() : qv::fb::Value(params));
    statement.setParam(QStringLiteral("SITUACAO"), active ? 1 : 2);
    statement.execute();
    const std::int64_t id = statement.field(0).asInt64();
    transaction.commit();
    return id;
}

int countAccessLog(qv::fb::Database& db, const QString& text)
{
    return count(db, QStringLiteral("select count(*) from ACS_LOG where DE_LOG = :V"), text);
}

int countAccessLogLike(qv::fb::Database& db, const QString& part)
{
    // Unlike the equality above, "containing" ignores case, and % or _ in the text match just
    // themselves.
    return count(db, QStringLiteral("select count(*) from ACS_LOG where DE_LOG containing :V"), part);
}

}  // namespace qv::test
