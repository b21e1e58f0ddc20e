#include "core/un_dbfuncoes.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "tests/children/key_draw.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/child_program.h"
#include "tests/support/test_database.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

const QString kPrefix = QStringLiteral("100000000000000");

// One counter row per (prefix, table): two first draws for a pair cannot both insert.
const QStringList kCounterSchema = {
    QStringLiteral("create table CONTADOR ("
                   " CD_IDENTIFICADOR varchar(15) character set ISO8859_1 not null collate PT_BR,"
                   " NM_TABELA varchar(50) character set ISO8859_1 not null collate PT_BR,"
                   " NU_ULTIMO_ID integer not null,"
                   " constraint UNQ_CONTADOR_PAR unique (CD_IDENTIFICADOR, NM_TABELA))"),
    QStringLiteral("create procedure GETGENERATOR (PR_CD_IDENTIFICADOR char(15) character set ISO8859_1,"
                   " PR_NM_TABELA char(32) character set ISO8859_1)"
                   " returns (R_ID integer)"
                   " as"
                   " declare variable V_ID integer = 0;"
                   " declare variable V_ACHOU smallint = 0;"
                   " begin"
                   "   for select coalesce(NU_ULTIMO_ID, 0) from CONTADOR"
                   "       where CD_IDENTIFICADOR = :PR_CD_IDENTIFICADOR and NM_TABELA = :PR_NM_TABELA"
                   "       into :V_ID do V_ACHOU = 1;"
                   "   V_ID = V_ID + 1;"
                   "   if (V_ACHOU = 0) then"
                   "     insert into CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID)"
                   "       values (:PR_CD_IDENTIFICADOR, :PR_NM_TABELA, :V_ID);"
                   "   else"
                   "     update CONTADOR set NU_ULTIMO_ID = :V_ID"
                   "       where CD_IDENTIFICADOR = :PR_CD_IDENTIFICADOR and NM_TABELA = :PR_NM_TABELA;"
                   "   R_ID = V_ID;"
                   "   suspend;"
                   " end"),
};

void execOn(qv::fb::Database& database, const QString& sql)
{
    qv::fb::Transaction transaction(database);
    qv::fb::Statement(transaction, sql).execute();
    transaction.commit();
}

// Log lines as the text log would receive them; safe for the threads of one test.
class LogCapture {
public:
    TDBFuncoesFIB::LogFn sink()
    {
        return [this](const QString& text) {
            const std::lock_guard lock(m_mutex);
            m_lines.append(text);
        };
    }
    QStringList take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    std::mutex m_mutex;
    QStringList m_lines;
};

class DbFuncoesTest : public ::testing::Test {
protected:
    DbFuncoesTest() : helper(log.sink(), [this] { return prefix; })
    {
        helper.setDatabase(std::shared_ptr<qv::fb::Database>(db.attachAnother()));
    }

    void exec(const QString& sql) { execOn(db.database(), sql); }
    // Through the helper's own attachment: the server refuses to drop a table that another
    // attachment has used.
    void run(const QString& sql) { ASSERT_NE(helper.getNovoQuery(sql, true), nullptr) << log.take().join('\n').toStdString(); }
    void createCounters()
    {
        for (const QString& sql : kCounterSchema) exec(sql);
    }
    qint64 count(const QString& sql)
    {
        qv::fb::Transaction transaction(db.database());
        qv::fb::Statement statement(transaction, sql);
        statement.execute();
        return statement.field(0).asInt64();
    }
    // Column descriptions of a table: name, type, length, nullability, default, charset,
    // collation, in column order.
    QStringList describe(const QString& table)
    {
        qv::fb::Transaction transaction(db.database());
        qv::fb::Statement statement(
            transaction,
            QStringLiteral(
                "select trim(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE || ' ' || coalesce(f.RDB$FIELD_SUB_TYPE, 0)"
                " || ' ' || coalesce(f.RDB$CHARACTER_LENGTH, 0) || ' ' || coalesce(f.RDB$FIELD_PRECISION, 0)"
                " || ' ' || coalesce(f.RDB$FIELD_SCALE, 0) || ' ' || coalesce(rf.RDB$NULL_FLAG, 0)"
                " || ' ' || coalesce(cast(rf.RDB$DEFAULT_SOURCE as varchar(100)), '-')"
                " || ' ' || coalesce(trim(cs.RDB$CHARACTER_SET_NAME), '-') || ' ' || coalesce(trim(co.RDB$COLLATION_NAME), '-')"
                " from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
                " left join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID"
                " left join RDB$COLLATIONS co on co.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID"
                "  and co.RDB$COLLATION_ID = coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, 0)"
                " where rf.RDB$RELATION_NAME = :T order by rf.RDB$FIELD_POSITION"));
        statement.setParam(QStringLiteral("T"), table);
        statement.open();
        QStringList columns;
        while (statement.fetch()) columns.append(statement.field(0).asString());
        return columns;
    }
    bool hasPrimaryKey(const QString& table, const QString& column)
    {
        return count(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS c "
                                    "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                    "where c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and c.RDB$RELATION_NAME = '%1' "
                                    "and s.RDB$FIELD_NAME = '%2'")
                         .arg(table, column))
               == 1;
    }
    bool constraintExists(const QString& name)
    {
        return count(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = '%1'")
                         .arg(name))
               == 1;
    }

    qv::test::TempDatabase db;
    LogCapture log;
    QString prefix = kPrefix;
    TDBFuncoesFIB helper;
};

const QRegularExpression kTimeAtEnd(QStringLiteral(" ?em \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));

// The log lines with their time cut off.
QStringList withoutTimes(const QStringList& lines)
{
    QStringList cut;
    for (QString line : lines) cut.append(line.replace(kTimeAtEnd, QStringLiteral(" em <hora>")));
    return cut;
}

// Keys --------------------------------------------------------------------------------------

TEST_F(DbFuncoesTest, DrawsHandle25KeysPerPrefixAndTable)
{
    createCounters();
    exec(QStringLiteral("insert into CONTADOR values ('100000000000000', 'COM_41', 41)"));
    exec(QStringLiteral("insert into CONTADOR values ('100000000000000', 'NO_FIM', 2147483646)"));
    struct Case {
        const char* name;
        QString prefix;
        QString table;
        QString key;
    };
    const Case cases[] = {
        {"first draw of a table", kPrefix, QStringLiteral("PESSOA"), QStringLiteral("1000000000000000000000001")},
        {"next draw of that table", kPrefix, QStringLiteral("PESSOA"), QStringLiteral("1000000000000000000000002")},
        {"another table starts at 1", kPrefix, QStringLiteral("EMPRESA"), QStringLiteral("1000000000000000000000001")},
        {"another prefix starts at 1", QStringLiteral("200000000000000"), QStringLiteral("PESSOA"),
         QStringLiteral("2000000000000000000000001")},
        {"the key after 41", kPrefix, QStringLiteral("COM_41"), QStringLiteral("1000000000000000000000042")},
        {"the last counter", kPrefix, QStringLiteral("NO_FIM"), QStringLiteral("1000000000000002147483647")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefix = c.prefix;
        EXPECT_EQ(helper.getGenerator(c.table), c.key);
    }
}

TEST_F(DbFuncoesTest, KeyDrawWithoutTheProcedureRaises)
{
    EXPECT_THROW(helper.getGenerator(QStringLiteral("PESSOA")), qv::fb::Error);
    TDBFuncoesFIB unbound(log.sink(), [] { return kPrefix; });
    EXPECT_THROW(unbound.getGenerator(QStringLiteral("PESSOA")), qv::fb::Error);
}

TEST_F(DbFuncoesTest, GeneratorIds)
{
    exec(QStringLiteral("create generator GEN_PESSOA_ID"));
    exec(QStringLiteral("set generator GEN_PESSOA_ID to 5"));
    struct Case {
        const char* name;
        std::int64_t id;
        bool exists;
    };
    const Case cases[] = {{"GEN_PESSOA_ID", 6, true}, {"GEN_FALTA_ID", -1, false}, {"GEN_PESSOA_ID, 1000", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(helper.getGenID(QString::fromUtf8(c.name)), c.id);
        EXPECT_EQ(helper.existeGenerator(QString::fromUtf8(c.name)), c.exists);
    }
}

// Keys drawn from one table at the same moment by threads on their own attachments and by
// other processes never repeat and leave no gap.
constexpr int kDrawsPerWorker = 200;
constexpr int kThreads = 8;
constexpr int kProcesses = 2;

TEST_F(DbFuncoesTest, ConcurrentDrawsNeverRepeat)
{
    createCounters();
    qv::test::ChildRun children;
    for (int p = 0; p < kProcesses; ++p) {
        children.start(QStringLiteral(QV_CHILD_KEYDRAW), {db.connectionString(), QString::number(kDrawsPerWorker)});
    }
    std::vector<QStringList> drawn(kThreads);
    std::vector<std::unique_ptr<qv::fb::Database>> attachments;
    for (int t = 0; t < kThreads; ++t) attachments.push_back(db.attachAnother());
    ASSERT_TRUE(children.release(std::chrono::seconds(60))) << "a child did not get ready";
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] { drawn[t] = qv::test::drawKeys(*attachments[t], kDrawsPerWorker); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const auto& child : children.finish(std::chrono::seconds(120))) {
        ASSERT_EQ(child.exitCode, 0) << child.output.toStdString();
        ASSERT_TRUE(child.result) << "the child left no keys";
        drawn.push_back(QString::fromLatin1(*child.result).split(QLatin1Char('\n')));
    }

    std::set<QString> keys;
    for (const QStringList& worker : drawn) {
        ASSERT_EQ(worker.size(), kDrawsPerWorker);
        keys.insert(worker.begin(), worker.end());
    }
    const int total = (kThreads + kProcesses) * kDrawsPerWorker;
    ASSERT_EQ(static_cast<int>(keys.size()), total);  // distinct, none empty
    EXPECT_EQ(*keys.begin(), QStringLiteral("1000000000000000000000001"));
    EXPECT_EQ(*keys.rbegin(), qv::test::kKeyDrawPrefix + QString::number(total).rightJustified(10, QLatin1Char('0')));
}

// Statements and datasets --------------------------------------------------------------------

TEST_F(DbFuncoesTest, NovoQueryLogsTheErrorTextAlone)
{
    exec(QStringLiteral("create table NOTAS (ID integer not null)"));

    EXPECT_EQ(helper.getNovoQuery(QStringLiteral("insert into NAO_EXISTE values (1)"), true), nullptr);
    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("NAO_EXISTE"))) << lines[0].toStdString();

    // A log that cannot be written (a missing LOG folder) does not make the failure raise.
    TDBFuncoesFIB unlogged([](const QString&) { throw std::runtime_error("LOG.TXT"); }, [] { return kPrefix; });
    unlogged.setDatabase(std::shared_ptr<qv::fb::Database>(db.attachAnother()));
    EXPECT_EQ(unlogged.getNovoQuery(QStringLiteral("insert into NAO_EXISTE values (1)"), true), nullptr);

    EXPECT_NE(helper.getNovoQuery(QStringLiteral("insert into NOTAS values (1)"), true), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTAS")), 1);  // committed

    auto pending = helper.getNovoQuery(QStringLiteral("insert into NOTAS values (:ID)"), false);
    ASSERT_NE(pending, nullptr);
    EXPECT_FALSE(pending->transaction().isActive());
    pending->statement().setParam(QStringLiteral("ID"), 2);
    pending->statement().execute();
    pending.reset();  // never committed
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTAS")), 1);
    EXPECT_EQ(log.take(), QStringList());
}

TEST_F(DbFuncoesTest, NovoDataSetWritesOnlyWhenItsTransactionCommits)
{
    exec(QStringLiteral("create table NOTAS (ID integer not null)"));
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        auto notas = helper.getNovoDataSet(QStringLiteral("select * from NOTAS where ID is null"),
                                           QStringLiteral("insert into NOTAS (ID) values (:ID)"), {}, {});
        notas->open();
        notas->append();
        notas->setFieldValue(QStringLiteral("ID"), 1);
        notas->post();
        if (commit) notas->transaction().commit();
        notas.reset();
        EXPECT_EQ(count(QStringLiteral("select count(*) from NOTAS")), commit ? 1 : 0);
    }
    EXPECT_EQ(helper.getNovoDataSetSelectAberto(QStringLiteral("select * from NAO_EXISTE"), true), nullptr);
    EXPECT_EQ(log.take(), QStringList());
}

// Catalogue and schema ----------------------------------------------------------------------

TEST_F(DbFuncoesTest, TableExistNeedsAnIdColumn)
{
    exec(QStringLiteral("create table SO_HANDLE (HANDLE25 char(25))"));
    EXPECT_FALSE(helper.tableExist(QStringLiteral("SO_HANDLE")));

    EXPECT_FALSE(helper.addTable(QStringLiteral("SO_HANDLE")));
    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 2);  // the server's refusal, then the helper's line
    EXPECT_EQ(withoutTimes(lines.mid(1)), QStringList{QStringLiteral("ERRO ao criar a tabela \"SO_HANDLE\" em <hora>")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'SO_HANDLE'")), 1);
}

TEST_F(DbFuncoesTest, AddTableByItsFlags)
{
    struct Case {
        const char* table;
        bool handle;
        bool id;
        bool result;
        QStringList columns;  // name, type, not-null flag
        const char* key;      // column of the primary key, or nullptr
        QStringList log;
    };
    const QString created = QStringLiteral("Criada nova tabela \"%1\" em <hora>");
    const QString keyMade = QStringLiteral("Criação do indece da tabela \"%1\" em <hora>");
    const QString keyFailed = QStringLiteral("ERRO ao criar o indice da tabela \"%1\" em <hora>");
    const Case cases[] = {
        {"T_HANDLE", true, false, true, {QStringLiteral("HANDLE25 14 1")}, "HANDLE25",
         {created.arg("T_HANDLE"), keyMade.arg("T_HANDLE")}},
        // The key asked for names HANDLE25, which the list leaves out.
        {"T_AMBOS", true, true, false, {QStringLiteral("ID 16 1")}, nullptr,
         {created.arg("T_AMBOS"), QStringLiteral("<servidor>"), keyFailed.arg("T_AMBOS")}},
        // ID stays nullable, so the key waits for setFieldNotNull and setFieldPK.
        {"T_ID", false, true, false, {QStringLiteral("ID 16 0")}, nullptr,
         {created.arg("T_ID"), QStringLiteral("<servidor>"), keyFailed.arg("T_ID")}},
        {"t_nenhum", false, false, true, {QStringLiteral("HANDLE25 14 0")}, nullptr, {created.arg("T_NENHUM")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table).toUpper();
        EXPECT_EQ(helper.addTable(QString::fromUtf8(c.table), c.handle, c.id), c.result);
        QStringList columns;
        for (const QString& column : describe(table)) {
            const QStringList parts = column.split(QLatin1Char(' '));
            columns.append(QStringList{parts[0], parts[1], parts[6]}.join(QLatin1Char(' ')));
        }
        EXPECT_EQ(columns, c.columns);
        if (c.key) {
            EXPECT_TRUE(hasPrimaryKey(table, QString::fromUtf8(c.key)));
        }
        QStringList lines = withoutTimes(log.take());
        for (QString& line : lines) {
            if (!line.contains(QStringLiteral(" em <hora>"))) line = QStringLiteral("<servidor>");
        }
        EXPECT_EQ(lines, c.log);
    }
}

TEST_F(DbFuncoesTest, AddFieldLogsWhatItCreates)
{
    helper.addTable(QStringLiteral("PESSOA"), false, true);
    log.take();
    struct Case {
        const char* field;
        int type;
        bool result;
        QStringList log;
    };
    const Case cases[] = {
        {"NM_PESSOA", ftString, true, {QStringLiteral("Criado campo \"NM_PESSOA\" na tabela \"PESSOA\" em <hora>")}},
        {"NM_PESSOA", ftString, false, {}},  // exists: nothing to say
        {"VL_SALDO", ftCurrency, true, {QStringLiteral("Criado campo \"VL_SALDO\" na tabela \"PESSOA\" em <hora>")}},
        {"NU_PEQUENO", ftSmallint, false,
         {QStringLiteral("<servidor>"), QStringLiteral("ERRO ao criar o campo \"NU_PEQUENO\" na tabela \"PESSOA\" em <hora>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(helper.addField(QStringLiteral("pessoa"), QString::fromUtf8(c.field), c.type, 40, true), c.result);
        QStringList lines = log.take();
        if (c.result) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].contains(QStringLiteral("\"PESSOA\"em "))) << "no blank before em";
        }
        lines = withoutTimes(lines);
        for (QString& line : lines) {
            if (!line.contains(QStringLiteral(" em <hora>"))) line = QStringLiteral("<servidor>");
        }
        EXPECT_EQ(lines, c.log);
    }
    EXPECT_EQ(describe(QStringLiteral("PESSOA")),
              (QStringList{QStringLiteral("ID 16 0 0 0 0 0 - - -"),
                           QStringLiteral("NM_PESSOA 37 0 40 0 0 1 - ISO8859_1 PT_BR"),
                           QStringLiteral("VL_SALDO 16 1 0 12 -2 1 - - -")}));
}

TEST_F(DbFuncoesTest, NullabilityAndPrimaryKeyOnFirebird3)
{
    helper.addTable(QStringLiteral("CAIXA"), false, true);
    helper.addField(QStringLiteral("CAIXA"), QStringLiteral("DE_OBS"), ftString, 20, false);
    log.take();

    EXPECT_TRUE(helper.setFieldNotNull(QStringLiteral("CAIXA"), QStringLiteral("ID")));
    EXPECT_TRUE(helper.setFieldPK(QStringLiteral("CAIXA"), QStringLiteral("ID")));
    EXPECT_TRUE(hasPrimaryKey(QStringLiteral("CAIXA"), QStringLiteral("ID")));
    EXPECT_TRUE(helper.setFieldNotNull(QStringLiteral("CAIXA"), QStringLiteral("DE_OBS")));
    EXPECT_TRUE(helper.setFieldNull(QStringLiteral("CAIXA"), QStringLiteral("DE_OBS")));
    EXPECT_EQ(log.take(), QStringList());
    EXPECT_EQ(describe(QStringLiteral("CAIXA")),
              (QStringList{QStringLiteral("ID 16 0 0 0 0 1 - - -"),
                           QStringLiteral("DE_OBS 37 0 20 0 0 0 - ISO8859_1 PT_BR")}));

    EXPECT_FALSE(helper.setFieldNull(QStringLiteral("CAIXA"), QStringLiteral("NAO_HA")));
    EXPECT_FALSE(helper.setFieldPK(QStringLiteral("CAIXA"), QStringLiteral("NAO_HA")));
}

TEST_F(DbFuncoesTest, ConstraintsWithLongNamesStillComeIntoBeing)
{
    for (const char* table : {"FIN_MOVTO", "FIN_PLCONTA"}) {
        helper.addTable(QString::fromUtf8(table), false, true);
        helper.setFieldNotNull(QString::fromUtf8(table), QStringLiteral("ID"));
        helper.setFieldPK(QString::fromUtf8(table), QStringLiteral("ID"));
    }
    helper.addField(QStringLiteral("FIN_MOVTO"), QStringLiteral("FIN_PLCONTA_ID"), ftLargeint, 0, false);
    helper.addField(QStringLiteral("FIN_MOVTO"), QStringLiteral("FIN_PLCONTA_ID2"), ftLargeint, 0, false);
    helper.addField(QStringLiteral("FIN_MOVTO"), QStringLiteral("NU_DOC"), ftInteger, 0, false);
    log.take();

    // Names that differ only past the cut of "IDX_" + name.
    struct Case {
        const char* name;
        const char* field;
        bool unique;
    };
    const Case cases[] = {
        {"FK_FIN_MOVTO_FIN_PLCONTA_01", "FIN_PLCONTA_ID", false},  // fits whole
        {"MOVTO_PLCONTA_FIN_FINANCEIRO_01", "FIN_PLCONTA_ID", false},
        {"MOVTO_PLCONTA_FIN_FINANCEIRO_02", "FIN_PLCONTA_ID2", false},
        {"UNQ_FIN_MOVTO_DOCUMENTO_NU_01", "NU_DOC", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString field = QString::fromUtf8(c.field);
        const bool made = c.unique ? helper.addUnique(name, QStringLiteral("FIN_MOVTO"), field)
                                   : helper.addForeignKey(name, QStringLiteral("FIN_MOVTO"), field,
                                                          QStringLiteral("FIN_PLCONTA"), QStringLiteral("ID"));
        EXPECT_TRUE(made);
        EXPECT_TRUE(constraintExists(name));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IDX_FK_FIN_MOVTO_FIN_PLCONTA_01'")),
              1);
    EXPECT_EQ(log.take(), QStringList());

    EXPECT_FALSE(helper.addForeignKey(QStringLiteral("FK_SEM_TABELA"), QStringLiteral("FIN_MOVTO"),
                                      QStringLiteral("NU_DOC"), QStringLiteral("NAO_HA"), QStringLiteral("ID")));
    EXPECT_FALSE(constraintExists(QStringLiteral("FK_SEM_TABELA")));
}

TEST_F(DbFuncoesTest, RenameTableKeepsColumnsRowsAndKey)
{
    run(QStringLiteral(
        "create table VORAN_CATEGORIA ("
        " HANDLE25 char(25) character set ISO8859_1 not null collate PT_BR,"
        " DE_CATEGORIA varchar(60) character set ISO8859_1 not null collate PT_BR,"
        " VL_HORA numeric(12,2) default 0 not null,"
        " NU_ORDEM smallint,"
        " ID bigint,"
        " DT_INICIO date, DH_ALTERACAO timestamp, HR_LIMITE time,"
        " TX_OBS blob sub_type 1 segment size 16384 character set ISO8859_1,"
        " FL_ATIVO char(1) character set ISO8859_1 default 'S',"
        " constraint PK_VORAN_CATEGORIA primary key (HANDLE25))"));
    run(QStringLiteral("insert into VORAN_CATEGORIA (HANDLE25, DE_CATEGORIA, VL_HORA, NU_ORDEM, ID, DT_INICIO, TX_OBS)"
                        " values ('1000000000000000000000001', 'Motos e Ciclomotores', 3.50, 1, 10, '2024-01-31', 'Observação')"));
    run(QStringLiteral("insert into VORAN_CATEGORIA (HANDLE25, DE_CATEGORIA) values ('1000000000000000000000002', 'Carros')"));
    const QStringList before = describe(QStringLiteral("VORAN_CATEGORIA"));
    ASSERT_EQ(before.size(), 10);

    helper.renametable(QStringLiteral("VORAN_CATEGORIA"), QStringLiteral("VORAN_TABELAPRECO"));

    EXPECT_TRUE(describe(QStringLiteral("VORAN_CATEGORIA")).isEmpty());
    EXPECT_EQ(describe(QStringLiteral("VORAN_TABELAPRECO")), before);
    EXPECT_TRUE(hasPrimaryKey(QStringLiteral("VORAN_TABELAPRECO"), QStringLiteral("HANDLE25")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from VORAN_TABELAPRECO where HANDLE25 = '1000000000000000000000001'"
                                   " and DE_CATEGORIA = 'Motos e Ciclomotores' and VL_HORA = 3.5 and NU_ORDEM = 1"
                                   " and ID = 10 and DT_INICIO = '2024-01-31' and TX_OBS = 'Observação' and FL_ATIVO = 'S'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VORAN_TABELAPRECO where VL_HORA = 0")), 1);
    EXPECT_EQ(log.take(), QStringList());
}

TEST_F(DbFuncoesTest, RenameOntoAnExistingTableChangesNothing)
{
    exec(QStringLiteral("create table CAIXA (HANDLE25 char(25))"));
    exec(QStringLiteral("create table FIN_CAIXA (ID bigint not null)"));
    exec(QStringLiteral("insert into CAIXA values ('1')"));
    exec(QStringLiteral("insert into FIN_CAIXA values (1)"));
    const QStringList caixa = describe(QStringLiteral("CAIXA"));
    const QStringList finCaixa = describe(QStringLiteral("FIN_CAIXA"));

    helper.renametable(QStringLiteral("CAIXA"), QStringLiteral("FIN_CAIXA"));

    EXPECT_EQ(describe(QStringLiteral("CAIXA")), caixa);
    EXPECT_EQ(describe(QStringLiteral("FIN_CAIXA")), finCaixa);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CAIXA")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FIN_CAIXA")), 1);
    EXPECT_EQ(log.take().size(), 1);
}

TEST_F(DbFuncoesTest, RenameOfAReferencedTableKeepsTheOldTable)
{
    run(QStringLiteral("create table PAI (ID bigint not null primary key)"));
    run(QStringLiteral("create table FILHO (ID bigint, PAI_ID bigint references PAI(ID))"));
    run(QStringLiteral("insert into PAI values (1)"));

    helper.renametable(QStringLiteral("PAI"), QStringLiteral("PAI_NOVO"));

    EXPECT_EQ(count(QStringLiteral("select count(*) from PAI")), 1);
    EXPECT_TRUE(describe(QStringLiteral("PAI_NOVO")).isEmpty());
    EXPECT_FALSE(log.take().isEmpty());
}

TEST_F(DbFuncoesTest, ObjectNamesMustBePlainIdentifiers)
{
    exec(QStringLiteral("create table ALVO (ID integer)"));
    const QString hostile = QStringLiteral("ALVO; drop table ALVO");
    EXPECT_FALSE(helper.tableExist(hostile));
    EXPECT_FALSE(helper.addTable(hostile));
    EXPECT_FALSE(helper.addField(QStringLiteral("ALVO"), QStringLiteral("X integer, Y"), ftInteger, 0, false));
    helper.dropTable(hostile);
    helper.renametable(QStringLiteral("ALVO"), hostile);
    EXPECT_EQ(helper.getGenID(QStringLiteral("GEN_X, 1) from RDB$DATABASE --")), -1);
    EXPECT_EQ(describe(QStringLiteral("ALVO")), QStringList{QStringLiteral("ID 8 0 0 0 0 0 - - -")});
}

TEST_F(DbFuncoesTest, VersionsAreRecorded)
{
    exec(QStringLiteral("create table VERSAODB (NU_VERSAODB varchar(20))"));
    for (const QString& version : {QStringLiteral("1.3.8.5"), QStringLiteral("0.9'1")}) {
        SCOPED_TRACE(version.toStdString());
        EXPECT_FALSE(helper.versaoExiste(version));
        helper.addVersao(version);
        EXPECT_TRUE(helper.versaoExiste(version));
    }
    EXPECT_FALSE(helper.versaoExiste(QStringLiteral("1.3.8.6")));
}

TEST_F(DbFuncoesTest, ClocksOfServerAndWorkstation)
{
    const QDateTime server = helper.getDataHoraServidor();
    ASSERT_TRUE(server.isValid());
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(helper.getDataServidor(), QDate::currentDate());
}

// Dataset copies and names -------------------------------------------------------------------

TEST_F(DbFuncoesTest, CloneDataSetCopiesFieldsAndEveryRow)
{
    exec(QStringLiteral("create table CORES (ID integer not null, NM_COR varchar(20), VL_TAXA numeric(12,2))"));
    exec(QStringLiteral("insert into CORES values (1, 'Azul', 1.5)"));
    exec(QStringLiteral("insert into CORES values (2, null, null)"));
    auto source = helper.getNovoDataSetSelectAberto(QStringLiteral("select * from CORES order by ID"), true);
    ASSERT_NE(source, nullptr);
    source->last();

    const TClientDataSet copy = TDBFuncoes().cloneDataSet(*source);

    EXPECT_TRUE(source->eof());
    ASSERT_EQ(copy.fields.size(), 3u);
    EXPECT_EQ(copy.fields[1].name, QStringLiteral("NM_COR"));
    EXPECT_EQ(copy.fields[1].charLength, 20);
    EXPECT_FALSE(copy.fields[0].nullable);
    ASSERT_EQ(copy.rows.size(), 2u);
    EXPECT_EQ(copy.value(0, QStringLiteral("nm_cor")).asString(), QStringLiteral("Azul"));
    EXPECT_EQ(copy.value(0, QStringLiteral("VL_TAXA")).asCurrency(), qv::Currency::fromCents(150));
    EXPECT_TRUE(copy.value(1, QStringLiteral("NM_COR")).isNull());
    EXPECT_THROW(copy.value(2, QStringLiteral("ID")), qv::fb::Error);
}

TEST(PreparaNomeDataSet, DropsDotsCommasAccentsAndBlanks)
{
    struct Case {
        QString caption;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral("Relatório de Movimentação, v. 2"), QStringLiteral("RelatoriodeMovimentacaov2")},
        {QStringLiteral(" AÇÃO Ñ "), QStringLiteral("ACAON")},
        {QStringLiteral("Caixa_Geral"), QStringLiteral("Caixa_Geral")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(TDBFuncoes::preparaNomeDataSet(c.caption), c.name);
    }
}

}  // namespace
