// The statements of a builder or step written in one batch: what the server refuses, at
// the statement or only at the commit, is logged as when each statement stands alone, and
// the rest of the batch lands.

#include "schema/un_sessao_schema.h"
#include "schema/un_update.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qv::test::SchemaDatabase;

class LoteEsquema : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = std::make_unique<SchemaDatabase>(); }
    static void TearDownTestSuite() { s_db.reset(); }

    // Runs the statements in one batch, as a step of a new database's build does.
    static void emLote(const std::vector<QString>& sqls)
    {
        TSchemaContext& ctx = s_db->ctx();
        ctx.emLotes = true;
        {
            const TLoteEmUso lote(ctx);
            for (const QString& sql : sqls) executarSQL(ctx.db, ctx.addLog, sql);
        }
        ctx.emLotes = false;
    }

    static bool temColuna(const QString& tabela, const QString& coluna)
    {
        return s_db->colunas(tabela).contains(coluna);
    }

    static std::unique_ptr<SchemaDatabase> s_db;
};

std::unique_ptr<SchemaDatabase> LoteEsquema::s_db;

TEST_F(LoteEsquema, ARefusedStatementIsLoggedOnceAndTheOthersLand)
{
    struct Caso {
        const char* nome;
        const char* tabela;
        std::vector<const char*> preparo;  // on the test's own attachment, before the batch
        const char* recusado;
        const char* textoDoServidor;  // part of the logged refusal
        const char* continuaAusente;  // answers 0 while the refused change is not there
    };
    const Caso casos[] = {
        {"a column the table already has", "LOTE_DUPLICADA",
         {"create table LOTE_DUPLICADA (ID bigint, NOME varchar(10))"},
         "alter table LOTE_DUPLICADA add NOME integer",
         "unsuccessful metadata update",
         "select count(*) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
         " where rf.RDB$RELATION_NAME = 'LOTE_DUPLICADA' and rf.RDB$FIELD_NAME = 'NOME' and f.RDB$FIELD_TYPE <> 37"},
        {"a unique key the rows break, refused only at the commit", "LOTE_UNICA",
         {"create table LOTE_UNICA (ID bigint, NOME varchar(10))",
          "insert into LOTE_UNICA (ID, NOME) values (1, 'A')", "insert into LOTE_UNICA (ID, NOME) values (2, 'A')"},
         "alter table LOTE_UNICA add constraint UQ_LOTE_UNICA_NOME unique (NOME)",
         "violation of PRIMARY or UNIQUE KEY constraint \"UQ_LOTE_UNICA_NOME\"",
         "select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'UQ_LOTE_UNICA_NOME'"},
        {"NOT NULL over a null row", "LOTE_NULA",
         {"create table LOTE_NULA (ID bigint, NOME varchar(10))", "insert into LOTE_NULA (ID) values (1)"},
         "alter table LOTE_NULA alter NOME set not null",
         "NULL",
         "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'LOTE_NULA'"
         " and RDB$FIELD_NAME = 'NOME' and RDB$NULL_FLAG = 1"},
        {"a foreign key an orphan row breaks", "LOTE_FILHA",
         {"create table LOTE_PAI (ID bigint not null primary key)",
          "create table LOTE_FILHA (ID bigint, PAI_ID bigint)", "insert into LOTE_FILHA (ID, PAI_ID) values (1, 99)"},
         "alter table LOTE_FILHA add constraint FK_LOTE_FILHA_PAI foreign key (PAI_ID) references LOTE_PAI (ID)",
         "FOREIGN KEY",
         "select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'FK_LOTE_FILHA_PAI'"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* sql : caso.preparo) s_db->exec(QString::fromLatin1(sql));
        s_db->takeLog();
        const QString tabela = QString::fromLatin1(caso.tabela);

        emLote({QStringLiteral("alter table ") + tabela + QStringLiteral(" add ANTES integer"),
                QString::fromLatin1(caso.recusado),
                QStringLiteral("alter table ") + tabela + QStringLiteral(" add DEPOIS integer")});

        const QStringList log = s_db->takeLog();
        ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.front().contains(QLatin1String(caso.textoDoServidor))) << log.front().toStdString();
        EXPECT_TRUE(temColuna(tabela, QStringLiteral("ANTES")));
        EXPECT_TRUE(temColuna(tabela, QStringLiteral("DEPOIS")));
        EXPECT_EQ(s_db->count(QString::fromLatin1(caso.continuaAusente)), 0);
    }
}

// Rows and columns made in the batch are used in it: the server cannot use a table or a
// column before its creation is committed, so the batch is committed first and nothing is
// refused or logged.
TEST_F(LoteEsquema, RowsGoIntoTablesAndColumnsTheBatchMade)
{
    emLote({QStringLiteral("create table LOTE_NOVA (ID bigint not null, NOME varchar(20))"),
            QStringLiteral("insert into LOTE_NOVA (ID, NOME) values (1, 'primeira')"),
            QStringLiteral("alter table LOTE_NOVA add CODIGO integer"),
            QStringLiteral("update LOTE_NOVA set CODIGO = 7"),
            QStringLiteral("insert into LOTE_NOVA (ID, NOME, CODIGO) values (2, 'segunda', 8)"),
            QStringLiteral("alter table LOTE_NOVA add constraint PK_LOTE_NOVA primary key (ID)")});

    EXPECT_EQ(s_db->takeLog(), QStringList());
    EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from LOTE_NOVA")), 2);
    EXPECT_EQ(s_db->count(QStringLiteral("select sum(CODIGO) from LOTE_NOVA")), 15);
    EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS"
                                         " where RDB$CONSTRAINT_NAME = 'PK_LOTE_NOVA'")),
              1);
}

// A refusal met only at the commit undoes nothing that stood alone before: the statements
// of the batch are run again one by one and each refusal is logged once.
TEST_F(LoteEsquema, ACommitRefusedTwiceLogsEachRefusalOnce)
{
    s_db->exec(QStringLiteral("create table LOTE_DUAS (ID bigint, A integer, B integer)"));
    s_db->exec(QStringLiteral("insert into LOTE_DUAS (ID, A, B) values (1, 1, 1)"));
    s_db->exec(QStringLiteral("insert into LOTE_DUAS (ID, A, B) values (2, 1, 1)"));
    s_db->takeLog();

    emLote({QStringLiteral("alter table LOTE_DUAS add constraint UQ_LOTE_DUAS_A unique (A)"),
            QStringLiteral("alter table LOTE_DUAS add C integer"),
            QStringLiteral("alter table LOTE_DUAS add constraint UQ_LOTE_DUAS_B unique (B)")});

    const QStringList log = s_db->takeLog();
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log[0].startsWith(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint \"UQ_LOTE_DUAS_A\"")));
    EXPECT_TRUE(log[1].startsWith(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint \"UQ_LOTE_DUAS_B\"")));
    EXPECT_TRUE(temColuna(QStringLiteral("LOTE_DUAS"), QStringLiteral("C")));
    EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS"
                                         " where RDB$CONSTRAINT_NAME starting 'UQ_LOTE_DUAS'")),
              0);
}

}  // namespace
