#include "core/un_dbfuncoesFIB.h"
#include "core/un_password_hash.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_FINBuildDataBase.h"
#include "schema/un_QVFBuildDataBase.h"
#include "schema/un_QVPBuildDataBase.h"
#include "schema/schema_start.h"
#include "schema/un_up_0_1_0.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/child_program.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/schema_reference.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {

using qv::test::SchemaDatabase;
using qv::test::SchemaReference;

QString dataFolder()
{
    return QStringLiteral(QV_SCHEMA_TEST_DATA);
}

// The builders that stand before the version steps, as a start runs them.
void construirAntesDosPassos(SchemaDatabase& db)
{
    TZTK_BuildDataBase(db.ctx()).Build();
    TQVF_BuildDataBase(db.ctx()).Build();
    TFIN_BuildDataBase(db.ctx()).Build();
}

// Lines the database helper writes for work that went through.
bool ehLinhaDeSucesso(const QString& linha)
{
    return linha.startsWith(QStringLiteral("Criada nova tabela \"")) || linha.startsWith(QStringLiteral("Criado campo \""))
           || linha.startsWith(QStringLiteral("Criação do indece da tabela \""));
}

// A whole first start on an empty database, shared by the tests that only read it.
class EmptyDatabaseFirstStart : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<SchemaDatabase>();
        s_db->construir();
        s_log = s_db->takeLog();
    }
    static void TearDownTestSuite() { s_db.reset(); }

    static std::unique_ptr<SchemaDatabase> s_db;
    static QStringList s_log;
};

std::unique_ptr<SchemaDatabase> EmptyDatabaseFirstStart::s_db;
QStringList EmptyDatabaseFirstStart::s_log;

TEST_F(EmptyDatabaseFirstStart, BuildsEveryObjectOfTheReferenceLists)
{
    const SchemaReference reference(dataFolder());
    ASSERT_EQ(reference.errors(), QStringList());
    ASSERT_GE(reference.fileCount(), 2);
    for (const qv::test::RefEntry& entry : reference.entries()) {
        SCOPED_TRACE((entry.where + QStringLiteral(": ") + entry.kind + QLatin1Char(' ') + entry.fields.join(QLatin1Char(' ')))
                         .toStdString());
        EXPECT_EQ(SchemaReference::check(*s_db, entry), QString());
    }
}

TEST_F(EmptyDatabaseFirstStart, HoldsNoTableTheReferenceListsLeaveOut)
{
    const QStringList listed = SchemaReference(dataFolder()).tables();
    QStringList unlisted;
    for (const QString& table : s_db->tabelas()) {
        if (!listed.contains(table)) unlisted.append(table);
    }
    EXPECT_EQ(unlisted, QStringList());
}

TEST_F(EmptyDatabaseFirstStart, NeverWritesTheAdministratorPassword)
{
    for (const QString& linha : s_log) EXPECT_FALSE(linha.contains(SchemaDatabase::kSenhaAdmin)) << linha.toStdString();
}

TEST_F(EmptyDatabaseFirstStart, SecondStartChangesNothingAndLogsNothing)
{
    const QStringList antes = s_db->retrato();
    s_db->construir();
    EXPECT_EQ(s_db->takeLog(), QStringList());
    const QStringList depois = s_db->retrato();
    QStringList mudou;
    for (const QString& linha : antes) {
        if (!depois.contains(linha)) mudou.append(QStringLiteral("- ") + linha);
    }
    for (const QString& linha : depois) {
        if (!antes.contains(linha)) mudou.append(QStringLiteral("+ ") + linha);
    }
    EXPECT_EQ(mudou, QStringList());
}

// The builders before the version steps on an empty database: every statement goes
// through, so the log holds only the helper's lines of work done.
TEST(SchemaFirstStart, BuildersBeforeTheStepsRefuseNothing)
{
    SchemaDatabase db;
    construirAntesDosPassos(db);
    const QStringList log = db.takeLog();
    ASSERT_FALSE(log.isEmpty());
    for (const QString& linha : log) EXPECT_TRUE(ehLinhaDeSucesso(linha)) << linha.toStdString();
}

TEST(SchemaFirstStart, FirstUserKeepsOnlyTheHashOfTheConfiguredPassword)
{
    struct Caso {
        const char* nome;
        QString senha;
        bool criaUsuario;
    };
    const Caso casos[] = {
        {"configured password", SchemaDatabase::kSenhaAdmin, true},
        {"no password configured", QString(), false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SchemaDatabase db(caso.senha);
        construirAntesDosPassos(db);
        const auto linhas = db.rows(QStringLiteral("select NM_USUARIO, DE_SENHA, FK_PERFILUSUARIO from USUARIO"));
        if (!caso.criaUsuario) {
            EXPECT_TRUE(linhas.empty());
            EXPECT_TRUE(db.takeLog().join(QLatin1Char('\n')).contains(QStringLiteral("usuário inicial não foi criado")));
            continue;
        }
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0][0].asString(), TUp_0_1_0::loginAdministrador());
        const QString guardada = linhas[0][1].asString();
        EXPECT_TRUE(ehSenhaHash(guardada)) << guardada.toStdString();
        EXPECT_TRUE(senhaConfere(guardada, caso.senha));
        EXPECT_FALSE(senhaConfere(guardada, TUp_0_1_0::loginAdministrador()));
        EXPECT_EQ(linhas[0][2].asString(), QStringLiteral("I000000000000000000000001"));
    }
}

// The program's own answer to "which initial password": the setting when there is one, else
// a password drawn into a file of the conf folder that only the program's user may read.
TEST(SchemaFirstStart, FirstUserGetsTheSetPasswordOrOneDrawnIntoAPrivateFile)
{
    struct Caso {
        const char* nome;
        QByteArray config;
        QByteArray arquivoAntes;  // an earlier file, open to others; empty: none
        QString senhaConfigurada;   // empty: drawn
    };
    const Caso casos[] = {
        {"set", "[USER]\r\nSENHAADMIN=Configurada-9\r\n", {}, QStringLiteral("Configurada-9")},
        {"not set", "[USER]\r\nIDEMPRESA=1\r\n", {}, {}},
        {"set empty", "[USER]\r\nSENHAADMIN=\r\n", {}, {}},
        {"not set, an earlier file", {}, "velha\n", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir conf;
        ASSERT_TRUE(conf.isValid());
        const QString config = conf.filePath(QStringLiteral("CONFIG.INI"));
        const QString arquivo = conf.filePath(QString::fromLatin1(kArquivoSenhaAdminInicial));
        QFile escrita(config);
        ASSERT_TRUE(escrita.open(QIODevice::WriteOnly));
        escrita.write(caso.config);
        escrita.close();
        if (!caso.arquivoAntes.isEmpty()) {
            QFile antes(arquivo);
            ASSERT_TRUE(antes.open(QIODevice::WriteOnly));
            antes.write(caso.arquivoAntes);
            antes.close();
            ASSERT_TRUE(QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        }

        SchemaDatabase db;
        db.ctx().senhaAdministrador = [&] { return senhaAdministradorInicial(config, conf.path(), db.ctx().addLog); };
        construirAntesDosPassos(db);
        // A later step repeats the registrations on older databases; a password drawn again
        // there would no longer open the user.
        TUp_0_1_0(db.ctx()).cadastros();
        const QString log = db.takeLog().join(QLatin1Char('\n'));

        QString senha = caso.senhaConfigurada;
        if (senha.isEmpty()) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(arquivo).constData(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_EQ(info.st_uid, ::geteuid());
            QFile lido(arquivo);
            ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
            senha = QString::fromLatin1(lido.readAll()).trimmed();
            EXPECT_EQ(senha.size(), kTamanhoSenhaAdminInicial);
            EXPECT_TRUE(log.contains(arquivo)) << log.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(arquivo));
        }
        EXPECT_FALSE(log.contains(senha)) << log.toStdString();
        const auto guardada = db.scalar(QStringLiteral("select DE_SENHA from USUARIO where NM_USUARIO = 'ADMIN'"));
        ASSERT_TRUE(guardada.has_value());
        EXPECT_TRUE(senhaConfere(guardada->asString(), senha));
        EXPECT_FALSE(senhaConfere(guardada->asString(), QStringLiteral("ADMIN")));
    }
}

// Payment methods and situations: missing IDs come back at the next start, rows that are
// there keep what was made of them.
TEST(SchemaNextStart, SeededRowsComeBackWhenDeletedAndKeepTheirEdits)
{
    SchemaDatabase db;
    construirAntesDosPassos(db);
    db.exec(QStringLiteral("delete from FIN_FORMA_PGTO where ID = 3"));
    db.exec(QStringLiteral("update FIN_FORMA_PGTO set DE_FORMA_PGTO = 'Cheque pré' where ID = 2"));
    db.exec(QStringLiteral("delete from GEN_SITUACAO where ID = 102"));
    db.exec(QStringLiteral("update GEN_SITUACAO set NM_SITUACAO = 'APAGADO' where ID = 2"));

    construirAntesDosPassos(db);

    struct Caso {
        const char* sql;
        const char* esperado;
    };
    const Caso casos[] = {
        {"select DE_FORMA_PGTO || '/' || DE_FORMA_PGTO_CUPOM || '/' || FL_TROCO || '/' || NU_ORDEM || '/' || GEN_SITUACAO_ID"
         " from FIN_FORMA_PGTO where ID = 3",
         "Cartão. Débito/Debito/0/2/1"},
        {"select DE_FORMA_PGTO from FIN_FORMA_PGTO where ID = 2", "Cheque pré"},
        {"select count(*) from FIN_FORMA_PGTO", "4"},
        {"select NM_SITUACAO from GEN_SITUACAO where ID = 102", "BAIXADO"},
        {"select NM_SITUACAO from GEN_SITUACAO where ID = 2", "APAGADO"},
        {"select count(*) from GEN_SITUACAO", "9"},
        // The seeded rows took 1 to 4 without the generator: the next method made gets 5.
        {"select gen_id(GEN_FIN_FORMA_PGTO_ID, 1) from RDB$DATABASE", "5"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        const auto valor = db.scalar(QString::fromUtf8(caso.sql));
        ASSERT_TRUE(valor.has_value());
        EXPECT_EQ(valor->asString(), QString::fromUtf8(caso.esperado));
    }
}

// Version guard -------------------------------------------------------------------------------

class PassoDeTeste : public TUpdate {
public:
    PassoDeTeste(TSchemaContext& ctx, std::function<bool()> corpo) : TUpdate(ctx), m_corpo(std::move(corpo)) {}
    bool execute() override { return guarded(QStringLiteral("9.9.9"), m_corpo); }

private:
    std::function<bool()> m_corpo;
};

TEST(SchemaGuard, RunsAndRecordsAStepOnlyAsItsRecordAndBodySay)
{
    SchemaDatabase db;
    db.exec(QStringLiteral("create table VERSAODB (HANDLE25 char(25), NU_VERSAODB varchar(10) not null)"));

    struct Caso {
        const char* nome;
        bool gravadaAMao;
        std::function<bool()> corpo;
        bool roda;
        bool responde;
        qint64 registros;
        const char* noLog;
    };
    const Caso casos[] = {
        {"new step runs and is recorded once", false, [] { return true; }, true, true, 1, nullptr},
        {"step written by hand is skipped", true, [] { return true; }, false, false, 1, nullptr},
        {"migration stopped half way stays unrecorded", false, [] { return false; }, true, false, 0, nullptr},
        {"error inside the step is logged and leaves it unrecorded", false,
         []() -> bool { throw std::runtime_error("servidor perdido"); }, true, false, 0,
         "ERRO na atualização da versão 9.9.9: servidor perdido"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db.exec(QStringLiteral("delete from VERSAODB"));
        if (caso.gravadaAMao) db.exec(QStringLiteral("insert into VERSAODB (NU_VERSAODB) values ('9.9.9')"));
        db.takeLog();
        bool rodou = false;
        PassoDeTeste passo(db.ctx(), [&] {
            rodou = true;
            return caso.corpo();
        });
        EXPECT_EQ(passo.execute(), caso.responde);
        EXPECT_EQ(rodou, caso.roda);
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '9.9.9'")), caso.registros);
        const QStringList log = db.takeLog();
        if (caso.noLog) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(caso.noLog))) << log.join('\n').toStdString();
        }
        // A step once recorded never runs again.
        rodou = false;
        if (caso.registros > 0) {
            EXPECT_FALSE(passo.execute());
            EXPECT_FALSE(rodou);
        }
    }
}

// Another program keeps a table in use past the wait while a step drops it: the step stays
// unrecorded, says so in the log, and the next start runs it again and records it. Alone or in
// a batch (whose commit is where the server refuses a drop).
TEST(SchemaGuard, AStepWhoseStatementMetAnObjectInUseStaysUnrecordedUntilItRuns)
{
    for (const bool emLotes : {false, true}) {
        SCOPED_TRACE(emLotes ? "in a batch" : "statements alone");
        SchemaDatabase db;
        db.exec(QStringLiteral("create table VERSAODB (HANDLE25 char(25), NU_VERSAODB varchar(10) not null)"));
        // Made by the program: the test's own attachment never uses it.
        ASSERT_TRUE(db.db().executar(QStringLiteral("create table ANTIGA (ID integer)"), {}, {}));
        db.ctx().emLotes = emLotes;
        PassoDeTeste passo(db.ctx(), [&db] {
            db.db().executar(QStringLiteral("drop table ANTIGA"), {}, {});
            return true;
        });
        db.takeLog();
        {
            const auto outro = SchemaDatabase::sobre(db.alvo());
            qv::fb::Transaction usando(*outro->db().getDatabase());
            qv::fb::Statement leitura(usando, QStringLiteral("select ID from ANTIGA"));
            leitura.execute();
            EXPECT_FALSE(passo.execute());
            leitura.close();
            usando.rollback();
        }
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from VERSAODB")), 0);
        EXPECT_TRUE(db.tabelas().contains(QStringLiteral("ANTIGA")));
        const QStringList log = db.takeLog();
        EXPECT_TRUE(log.contains(QStringLiteral("ERRO na atualização da versão 9.9.9: um objeto do banco estava em uso por "
                                                "outro programa; a versão será aplicada novamente no próximo início.")))
            << log.join('\n').toStdString();

        // The next start.
        EXPECT_TRUE(passo.execute()) << db.takeLog().join('\n').toStdString();
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '9.9.9'")), 1);
        EXPECT_FALSE(db.tabelas().contains(QStringLiteral("ANTIGA")));
    }
}

TEST(SchemaGuard, FrameworkStepWrittenByHandIsSkipped)
{
    SchemaDatabase db;
    db.exec(QStringLiteral("create table VERSAODB (HANDLE25 char(25), NU_VERSAODB varchar(10) not null)"));
    db.exec(QStringLiteral("insert into VERSAODB (NU_VERSAODB) values ('0.1.0')"));

    TQVF_BuildDataBase(db.ctx()).Build();

    const QStringList tabelas = db.tabelas();
    for (const char* tabela : {"CONTADOR", "UF", "ENTIDADE", "USUARIO"}) EXPECT_FALSE(tabelas.contains(QLatin1String(tabela))) << tabela;
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VERSAODB")), 1);
}

// A program that ended while holding the schema claim does not stop the next one.
TEST(SchemaGuard, ClaimOfAnAttachmentThatIsGoneIsTakenOver)
{
    SchemaDatabase db;
    { const TTravaSchema primeira(db.ctx()); }  // makes the table and its row
    const auto conexao = [&] {
        return db.scalar(QStringLiteral("select NU_CONEXAO from SYS_VERSAODB_TRAVA where ID = 1"))->isNull();
    };
    ASSERT_TRUE(conexao());

    struct Caso {
        const char* nome;
        const char* dono;
    };
    const Caso casos[] = {
        {"nobody holds it", "null"},
        {"its holder's attachment is gone", "2000000000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db.exec(QStringLiteral("update SYS_VERSAODB_TRAVA set NU_CONEXAO = %1 where ID = 1").arg(QLatin1String(caso.dono)));
        {
            const TTravaSchema trava(db.ctx());
            EXPECT_TRUE(trava.travou());
            EXPECT_FALSE(conexao());
            const TTravaSchema aninhada(db.ctx());
            EXPECT_FALSE(aninhada.travou());
        }
        EXPECT_TRUE(conexao());  // given back
    }
}

// While another program's attachment holds the claim, a start waits for it and in the
// end goes on without it, saying so in the log.
TEST(SchemaGuard, ClaimOfALiveAttachmentIsWaitedFor)
{
    SchemaDatabase db;
    { const TTravaSchema primeira(db.ctx()); }
    db.exec(QStringLiteral("update SYS_VERSAODB_TRAVA set NU_CONEXAO = current_connection where ID = 1"));
    const qint64 dono = db.count(QStringLiteral("select NU_CONEXAO from SYS_VERSAODB_TRAVA"));
    db.takeLog();
    {
        const TTravaSchema trava(db.ctx(), 1);
        EXPECT_FALSE(trava.travou());
    }
    EXPECT_EQ(db.count(QStringLiteral("select NU_CONEXAO from SYS_VERSAODB_TRAVA")), dono);
    EXPECT_EQ(db.takeLog(), QStringList{QStringLiteral(
                                "Estrutura do banco atualizada sem exclusividade: outro programa a atualizava")});
}

// Key counters --------------------------------------------------------------------------------

TEST(SchemaCounters, EachPairCountsFromOneInItsOwnSingleRow)
{
    SchemaDatabase db;
    TUp_0_1_0(db.ctx()).contadores();
    db.takeLog();
    const QString& p = SchemaDatabase::kPrefixo;
    const auto sorteio = [&](const char* tabela) { return db.db().getGenerator(p, QLatin1String(tabela)).mid(15); };

    EXPECT_EQ(sorteio("UF"), QStringLiteral("0000000001"));
    EXPECT_EQ(sorteio("UF"), QStringLiteral("0000000002"));
    EXPECT_EQ(sorteio("UF"), QStringLiteral("0000000003"));
    EXPECT_EQ(sorteio("CIDADE"), QStringLiteral("0000000001"));
    EXPECT_EQ(db.db().getGenerator(QStringLiteral("200000000000000"), QStringLiteral("UF")),
              QStringLiteral("2000000000000000000000001"));

    // A counter set back to 0 by hand starts again at 1 and still has one row.
    db.exec(QStringLiteral("update CONTADOR set NU_ULTIMO_ID = 0 where NM_TABELA = 'UF' and CD_IDENTIFICADOR = '%1'").arg(p));
    EXPECT_EQ(sorteio("UF"), QStringLiteral("0000000001"));
    EXPECT_EQ(sorteio("UF"), QStringLiteral("0000000002"));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from CONTADOR where NM_TABELA = 'UF' and CD_IDENTIFICADOR = '%1'").arg(p)), 1);
    EXPECT_EQ(db.takeLog(), QStringList());
}

// A database from before the pair was unique may hold two rows for a pair: they become one
// with the higher count, and drawing goes on from there.
TEST(SchemaCounters, OlderDuplicateRowsMergeIntoTheHigherCount)
{
    SchemaDatabase db;
    db.exec(QStringLiteral("create table CONTADOR (HANDLE25 char(25), CD_IDENTIFICADOR varchar(15) not null,"
                           " NM_TABELA varchar(50) not null, NU_ULTIMO_ID integer not null)"));
    const QString& p = SchemaDatabase::kPrefixo;
    for (const auto& [tabela, n] : {std::pair{"UF", 5}, {"UF", 7}, {"UF", 0}, {"CIDADE", 2}}) {
        db.exec(QStringLiteral("insert into CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID) values ('%1', '%2', %3)")
                    .arg(p, QLatin1String(tabela))
                    .arg(n));
    }

    TUp_0_1_0(db.ctx()).contadores();

    const auto linhas = db.rows(QStringLiteral("select trim(NM_TABELA) || '=' || NU_ULTIMO_ID from CONTADOR order by 1"));
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0][0].asString(), QStringLiteral("CIDADE=2"));
    EXPECT_EQ(linhas[1][0].asString(), QStringLiteral("UF=7"));
    EXPECT_EQ(db.db().getGenerator(p, QStringLiteral("UF")), p + QStringLiteral("0000000008"));
}

// Older databases --------------------------------------------------------------------------

TEST(SchemaOlderDatabase, DriverLicenceColumnWidensInPlaceKeepingItsValues)
{
    SchemaDatabase db;
    db.exec(QStringLiteral("create table ENTIDADEFISICA (HANDLE25 char(25) character set ISO8859_1 not null primary key"
                           " collate PT_BR, NU_CNH varchar(11) character set ISO8859_1 collate PT_BR)"));
    db.exec(QStringLiteral("insert into ENTIDADEFISICA (HANDLE25, NU_CNH) values ('X', '12345678901')"));

    TUp_0_1_0(db.ctx()).execute();

    EXPECT_EQ(db.colunas(QStringLiteral("ENTIDADEFISICA"))[QStringLiteral("NU_CNH")],
              QStringLiteral("VARCHAR(15) ISO8859_1 PT_BR NULL"));
    EXPECT_EQ(db.scalar(QStringLiteral("select NU_CNH from ENTIDADEFISICA where HANDLE25 = 'X'"))->asString(),
              QStringLiteral("12345678901"));
}

// Two programs starting together -------------------------------------------------------------

// Every object of the schema, described without the names the server draws (of indices and
// constraints made without one), sorted.
QStringList objetosDoEsquema(SchemaDatabase& db)
{
    const char* const consultas[] = {
        "select 'tabela ' || trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
        "select 'campo ' || trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE || ' '"
        " || coalesce(f.RDB$FIELD_SUB_TYPE, 0) || ' ' || coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) || ' '"
        " || coalesce(f.RDB$FIELD_SCALE, 0) || ' ' || coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0)"
        " from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
        " where coalesce(rf.RDB$SYSTEM_FLAG, 0) = 0",
        "select 'indice ' || trim(i.RDB$RELATION_NAME) || ' ' || coalesce(i.RDB$UNIQUE_FLAG, 0) || ' '"
        " || coalesce(i.RDB$INDEX_TYPE, 0) || ' ' || coalesce(trim(c.RDB$CONSTRAINT_TYPE), '-') || ' ' || (select list(trim(s.RDB$FIELD_NAME), ',')"
        " from RDB$INDEX_SEGMENTS s where s.RDB$INDEX_NAME = i.RDB$INDEX_NAME)"
        " from RDB$INDICES i left join RDB$RELATION_CONSTRAINTS c on c.RDB$INDEX_NAME = i.RDB$INDEX_NAME"
        " where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0",
        "select 'gatilho ' || trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
        "select 'gerador ' || trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
        "select 'procedimento ' || trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
        "select 'visao ' || trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$VIEW_BLR is not null and coalesce(RDB$SYSTEM_FLAG, 0) = 0",
        "select 'versao ' || trim(NU_VERSAODB) from VERSAODB",
    };
    QStringList objetos;
    for (const char* sql : consultas)
        for (const qv::fb::Row& linha : db.rows(QLatin1String(sql))) objetos << linha[0].asString();
    objetos.sort();
    return objetos;
}

// Two programs started together on an empty database (a terminal and the administration
// program, or two terminals) run each step once and end object for object as one alone.
TEST(SchemaConcurrency, TwoProgramsStartingTogetherRunEachStepOnceAndEndAsOneAlone)
{
    SchemaDatabase sozinho;
    sozinho.construir();
    const QStringList esperados = objetosDoEsquema(sozinho);
    ASSERT_FALSE(esperados.contains(QStringLiteral("tabela USUARIO")));

    SchemaDatabase db;
    qv::test::ChildRun programas;
    for (int i = 0; i < 2; ++i) programas.start(QStringLiteral(QV_CHILD_SCHEMA), {db.alvo()});
    ASSERT_TRUE(programas.release(std::chrono::seconds(60))) << "a program did not get ready";
    for (const auto& programa : programas.finish(std::chrono::seconds(300))) {
        EXPECT_EQ(programa.exitCode, 0) << programa.output.toStdString();
        EXPECT_EQ(programa.result, QByteArray("built"));
    }

    const auto repetidas = db.rows(QStringLiteral(
        "select NU_VERSAODB, count(*) from VERSAODB group by NU_VERSAODB having count(*) > 1"));
    EXPECT_TRUE(repetidas.empty()) << repetidas.front()[0].asString().toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '0.1.0'")), 1);
    // What the steps and builders seed stands once.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from UF")), 27);
    EXPECT_TRUE(db.rows(QStringLiteral("select NM_PARAMETROSIS from PARAMETROSIS group by 1 having count(*) > 1")).empty());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from FIN_FORMA_PGTO")), 4);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from GEN_SITUACAO")), 9);

    EXPECT_EQ(qv::test::diferencas(esperados, objetosDoEsquema(db)), QStringList());
}

}  // namespace
