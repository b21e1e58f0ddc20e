#include "core/ZTK_ConnFIBPlus.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/test_database.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kConn = QStringLiteral("CONN_01");

QStringList nonEmptyLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (!text.isEmpty()) lines.append(text);
    }
    return lines;
}

// A conf folder and a connection over it; database.ini is written by each test.
class ConnTest : public ::testing::Test {
protected:
    ConnTest() : conn(kConn, confDir.path(), QStringLiteral("RQ57"), QStringLiteral("Quadrivo")) {}

    // database.ini that points at the test database, with the given dialect and the
    // fixture's credentials as connection parameters.
    void writeIni(const QString& dialect = QStringLiteral("3"))
    {
        writeIni(dialect, db.connectionParams());
    }

    void writeIni(const QString& dialect, const QStringList& params, const QString& countParam = QString())
    {
        const QString target = db.connectionString();  // host/port:file
        const qsizetype slash = target.indexOf(QLatin1Char('/'));
        const qsizetype colon = target.indexOf(QLatin1Char(':'), slash);
        QString text = QStringLiteral("[CONN_01]\r\nserver=%1\r\nport=%2\r\ndatabase=%3\r\nSQLDialect=%4\r\n")
                           .arg(target.left(slash), target.mid(slash + 1, colon - slash - 1), target.mid(colon + 1),
                                dialect);
        text += QStringLiteral("[CONN_01_PARAMS]\r\nCountParam=%1\r\n")
                    .arg(countParam.isEmpty() ? QString::number(params.size()) : countParam);
        for (qsizetype i = 0; i < params.size(); ++i) text += QStringLiteral("%1=%2\r\n").arg(i).arg(params[i]);
        QFile file(conn.DataBaseFileConf());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toLatin1());
    }

    void connectOrFail()
    {
        writeIni();
        ASSERT_TRUE(conn.connect());
    }

    // Runs DDL or DML on the fixture's own attachment and commits it.
    void exec(const QString& sql)
    {
        qv::fb::Transaction transaction(db.database());
        qv::fb::Statement(transaction, sql).execute();
        transaction.commit();
    }

    qv::test::TempDatabase db;
    QTemporaryDir confDir;
    TZTK_ConnFIBPlus conn;
};

TEST_F(ConnTest, FirstConnectWritesDatabaseIniWithDefaultsInOrder)
{
    ASSERT_FALSE(QFile::exists(conn.DataBaseFileConf()));
    EXPECT_EQ(conn.Driver(), QString());

    EXPECT_FALSE(conn.connect());

    EXPECT_EQ(nonEmptyLines(confDir.path() + QStringLiteral("/database.ini")),
              (QStringList{QStringLiteral("[CONN_01]"), QStringLiteral("server=127.0.0.1"), QStringLiteral("port=3050"),
                           QStringLiteral("database=/opt/RQ57/Quadrivo/data/dados.fdb"), QStringLiteral("SQLDialect=3"),
                           QStringLiteral("LibraryName="), QStringLiteral("[CONN_01_PARAMS]"),
                           QStringLiteral("CountParam=-1")}));
    ASSERT_NE(conn.FBConn(), nullptr);
    EXPECT_EQ(conn.FBConn()->databaseName(), QStringLiteral("127.0.0.1/3050:/opt/RQ57/Quadrivo/data/dados.fdb"));
    EXPECT_EQ(conn.Driver(), QStringLiteral("FB"));  // set even though the attach failed
    EXPECT_FALSE(conn.connected());
}

TEST_F(ConnTest, ParameterLinesArePassedInOrder)
{
    struct Case {
        const char* name;
        QString countParam;
        QStringList keys;
        QStringList expected;
    };
    const Case cases[] = {
        {"two lines in key order", QStringLiteral("2"), {QStringLiteral("user_name=A"), QStringLiteral("password=B")},
         {QStringLiteral("user_name=A"), QStringLiteral("password=B")}},
        {"zero means none", QStringLiteral("0"), {QStringLiteral("user_name=A")}, {}},
        {"negative means none", QStringLiteral("-1"), {QStringLiteral("user_name=A")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(QStringLiteral("3"), c.keys, c.countParam);
        conn.connect();
        ASSERT_NE(conn.FBConn(), nullptr);
        EXPECT_EQ(conn.FBConn()->params(), c.expected);
    }
}

TEST_F(ConnTest, ConnectAnswersWhetherAttached)
{
    struct Case {
        const char* name;
        QString dialect;
        bool attached;
    };
    const Case cases[] = {
        {"dialect 3", QStringLiteral("3"), true},
        {"dialect that is no number", QStringLiteral("x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.dialect);
        EXPECT_EQ(conn.connect(), c.attached);
        EXPECT_EQ(conn.connected(), c.attached);
    }
}

TEST_F(ConnTest, ReconnectKeepsTheDatabaseObjectTheHelperWorksOn)
{
    connectOrFail();
    const std::shared_ptr<qv::fb::Database> first = conn.FBConn();
    TDBFuncoesFIB helper([](const QString&) {}, [] { return QStringLiteral("100000000000000"); });
    helper.setDatabase(first);
    exec(QStringLiteral("create table RECONECTA (ID integer)"));

    ASSERT_TRUE(conn.connect());
    EXPECT_EQ(conn.FBConn(), first);
    EXPECT_TRUE(helper.tableExist(QStringLiteral("RECONECTA")));
}

TEST_F(ConnTest, GeneratorExistNeedsAConnect)
{
    exec(QStringLiteral("create generator GEN_TESTE_ID"));
    writeIni();
    EXPECT_FALSE(conn.generatorExist(QStringLiteral("GEN_TESTE_ID")));
    ASSERT_TRUE(conn.connect());
    EXPECT_TRUE(conn.generatorExist(QStringLiteral("GEN_TESTE_ID")));
    EXPECT_FALSE(conn.generatorExist(QStringLiteral("GEN_OUTRO_ID")));
}

TEST_F(ConnTest, AddTableOnAnExistingTableChangesNothing)
{
    connectOrFail();
    conn.setCreateIDLargeint(true);
    conn.addTable(QStringLiteral("pessoa"));
    exec(QStringLiteral("insert into PESSOA (ID) values (7)"));

    conn.addTable(QStringLiteral("PESSOA"));

    const auto rows = conn.getQuery(QStringLiteral("select ID from PESSOA"));
    ASSERT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fieldByName(QStringLiteral("ID")).asInt64(), 7);
    const auto key = conn.getQuery(QStringLiteral(
        "select f.RDB$FIELD_TYPE as TIPO from RDB$RELATION_CONSTRAINTS c "
        "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
        "join RDB$RELATION_FIELDS rf on rf.RDB$RELATION_NAME = c.RDB$RELATION_NAME and rf.RDB$FIELD_NAME = s.RDB$FIELD_NAME "
        "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "where c.RDB$CONSTRAINT_NAME = 'PK_PESSOA_ID'"));
    ASSERT_EQ(key->recordCount(), 1);
    EXPECT_EQ(key->fieldByName(QStringLiteral("TIPO")).asInteger(), 16);  // BIGINT
}

TEST_F(ConnTest, FieldExistNeedsAnIdColumn)
{
    connectOrFail();
    exec(QStringLiteral("create table COM_ID (ID integer, NM_NOME varchar(10))"));
    exec(QStringLiteral("create table SO_HANDLE (HANDLE25 char(25), NM_NOME varchar(10))"));
    struct Case {
        const char* table;
        const char* field;
        bool exists;
    };
    const Case cases[] = {
        {"COM_ID", "NM_NOME", true},
        {"com_id", "nm_nome", true},
        {"COM_ID", "NM_OUTRO", false},
        {"SO_HANDLE", "NM_NOME", false},  // no ID column
        {"NENHUMA", "ID", false},
        {"COM_ID", "ID; drop table COM_ID", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        EXPECT_EQ(conn.fieldExist(QString::fromUtf8(c.table), QString::fromUtf8(c.field)), c.exists);
    }
    EXPECT_TRUE(conn.tableExist(QStringLiteral("COM_ID")));
}

TEST_F(ConnTest, AddForeignKeyCreatesTheKeyOnlyWhenEverythingExists)
{
    connectOrFail();
    conn.addTable(QStringLiteral("PAI"));
    conn.addTable(QStringLiteral("FILHO"));
    conn.addField(QStringLiteral("FILHO"), QStringLiteral("PAI_ID"), ftInteger, 0, false);

    EXPECT_FALSE(conn.addForeignKey(QStringLiteral("FK_FILHO_AVO"), QStringLiteral("FILHO"), QStringLiteral("PAI_ID"),
                                    QStringLiteral("AVO"), QStringLiteral("ID")));
    EXPECT_FALSE(conn.ForeignKeyExist(QStringLiteral("FK_FILHO_AVO")));

    // "IDX_" + this name is longer than the server allows for an index name.
    const QString longName = QStringLiteral("FK_FILHO_PAI_COM_NOME_LONGO_01");
    EXPECT_TRUE(conn.addForeignKey(longName, QStringLiteral("FILHO"), QStringLiteral("PAI_ID"), QStringLiteral("PAI"),
                                   QStringLiteral("ID")));
    EXPECT_TRUE(conn.ForeignKeyExist(longName));
    EXPECT_FALSE(conn.addForeignKey(longName, QStringLiteral("FILHO"), QStringLiteral("PAI_ID"), QStringLiteral("PAI"),
                                    QStringLiteral("ID")));
}

TEST_F(ConnTest, ExecSqlSwallowsRefusalsAndCommitsTheRest)
{
    connectOrFail();
    conn.ExecSQL(QStringLiteral("create table LISTA (ID integer not null)"));
    conn.ExecSQL(QStringLiteral("insert into TABELA_QUE_NAO_HA values (1)"));
    conn.ExecSQL(QStringLiteral("insert into LISTA (ID) values (1)"));

    const auto other = db.attachAnother();
    qv::fb::Transaction transaction(*other);
    qv::fb::Statement count(transaction, QStringLiteral("select count(*) from LISTA"));
    count.execute();
    EXPECT_EQ(count.field(0).asInteger(), 1);
}

TEST_F(ConnTest, GetDataSetCommitsEachPostedRow)
{
    connectOrFail();
    conn.setCreateIDLargeint(true);
    conn.addTable(QStringLiteral("CORES"));
    conn.addField(QStringLiteral("CORES"), QStringLiteral("NM_COR"), ftString, 20, false);

    const auto cores = conn.getDataSet(QStringLiteral("CORES"));
    cores->append();
    cores->setFieldValue(QStringLiteral("ID"), 1);
    cores->setFieldValue(QStringLiteral("NM_COR"), QStringLiteral("Azul"));
    cores->post();

    const auto other = db.attachAnother();
    qv::fb::Transaction transaction(*other);
    qv::fb::Statement read(transaction, QStringLiteral("select NM_COR from CORES where ID = 1"));
    read.execute();
    ASSERT_FALSE(read.eof());
    EXPECT_EQ(read.field(0).asString(), QStringLiteral("Azul"));
    EXPECT_THROW(conn.getQuery(QStringLiteral("select * from NAO_EXISTE")), qv::fb::Error);
}

TEST_F(ConnTest, ServerTimeThroughTheBaseClass)
{
    connectOrFail();
    TZTK_Conn& base = conn;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime& answer : {base.getServeDateTime(), base.getServeDate(), base.getServeTime()}) {
        ASSERT_TRUE(answer.isValid());
        EXPECT_LT(std::abs(answer.secsTo(now)), 120);
    }
}

}  // namespace
