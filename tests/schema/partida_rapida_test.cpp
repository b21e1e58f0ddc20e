// A start on a current database reads what exists and creates only what is missing; a
// first start on an empty database says what it does and ends where a database brought up
// step by step ends.

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_FINBuildDataBase.h"
#include "schema/un_QVFBuildDataBase.h"
#include "schema/un_ZTKBuildDataBase.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_database.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using qv::test::diferencas;
using qv::test::SchemaDatabase;

// Transactions the server hands out while `acao` runs, the one that reads the counter aside:
// every statement of the schema work runs in one of its own.
qint64 transacoesDurante(SchemaDatabase& db, const std::function<void()>& acao)
{
    const auto proxima = [&db] { return db.count(QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")); };
    const qint64 antes = proxima();
    acao();
    return proxima() - antes - 1;
}

// Read on an attachment of its own, let go at once: one that read the monitoring tables keeps
// what the program was using at that moment in use until it goes.
int escritaForcada(SchemaDatabase& db)
{
    const qv::test::Credentials credenciais = qv::test::Credentials::fromEnvironment();
    qv::fb::Database olhar;
    olhar.setDatabaseName(db.alvo());
    olhar.setParams({QStringLiteral("user_name=") + credenciais.user, QStringLiteral("password=") + credenciais.password});
    olhar.attach();
    qv::fb::Transaction transacao(olhar);
    const auto linha = qv::fb::firstRow(transacao, QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE"));
    transacao.commit();
    return linha ? (*linha)[0].asInteger() : -1;
}

// The tests of a start on a database of the current schema.
class PartidaSobreBancoAtual : public qv::test::SuiteSobreBancoAtual {};

TEST_F(PartidaSobreBancoAtual, TakesAHandfulOfStatementsAndLogsNothing)
{
    const qint64 transacoes = transacoesDurante(*s_db, [] { s_db->construir(); });
    EXPECT_LE(transacoes, 60);
    EXPECT_EQ(s_db->takeLog(), QStringList());
}

// Each case takes away one thing a start guarantees; the next start puts it back, whichever
// builder or step owns it.
TEST_F(PartidaSobreBancoAtual, PutsBackWhatWasTakenAway)
{
    struct Caso {
        const char* nome;
        std::vector<const char*> retirar;
        const char* verificar;  // answers 1 when the thing is back
    };
    const Caso casos[] = {
        {"foreign key of the financial builder",
         {"alter table FIN_CAIXA drop constraint FK_GEN_SITUACAO_ID_FIN_01"},
         "select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'FK_GEN_SITUACAO_ID_FIN_01'"},
        {"column of the financial builder",
         {"alter table FIN_CAIXAOPERADOR drop TX_ANOTACAO"},
         "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FIN_CAIXAOPERADOR'"
         " and RDB$FIELD_NAME = 'TX_ANOTACAO'"},
        {"generator of the financial builder",
         {"drop sequence GEN_FIN_FORMA_PGTO_ID"},
         "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_FIN_FORMA_PGTO_ID'"},
        {"seeded situation of the base builder",
         {"delete from GEN_SITUACAO where ID = 5"},
         "select count(*) from GEN_SITUACAO where ID = 5 and NM_SITUACAO = 'BLOQUEADO'"},
        {"function of the security catalogue with its grant",
         {"delete from SEG_PERFIL_TELA_FUNCAO where SEG_TELA_FUNCAO_ID in (select f.ID from SEG_TELA_FUNCAO f"
          " join SEG_TELA t on t.ID = f.SEG_TELA_ID where t.SEG_SISTEMA_ID = 2 and f.NM_SIGLA_FUNCAO = 'FN_CAIXA_GERAL_ABRIR')",
          "delete from SEG_TELA_FUNCAO f where f.NM_SIGLA_FUNCAO = 'FN_CAIXA_GERAL_ABRIR'"},
         "select count(*) from SEG_TELA_FUNCAO f join SEG_PERFIL_TELA_FUNCAO p on p.SEG_TELA_FUNCAO_ID = f.ID"
         " where f.NM_SIGLA_FUNCAO = 'FN_CAIXA_GERAL_ABRIR'"},
        {"index of a sub-step whose record was taken away",
         {"drop index IDX_VORAN_MOVTO_RPS", "drop index IDX_VORAN_MOVTO_LOTERPS", "drop index IDX_VORAN_MOVTO_SAIDA",
          "drop index IDX_VORAN_MOVTO_CONTRATO_VEIC", "drop index IDX_VORAN_MOVTO_SMARTCARD",
          "delete from VERSAODB where NU_VERSAODB = '1.3.8.5-2'"},
         "select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IDX_VORAN_MOVTO_RPS'"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* sql : caso.retirar) s_db->exec(QString::fromUtf8(sql));
        ASSERT_EQ(s_db->count(QString::fromUtf8(caso.verificar)), 0);
        s_db->construir();
        EXPECT_EQ(s_db->count(QString::fromUtf8(caso.verificar)), 1);
        s_db->takeLog();
        // Current again: the start after it has nothing left to do.
        EXPECT_LE(transacoesDurante(*s_db, [] { s_db->construir(); }), 60);
    }
    EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '1.3.8.5-2'")), 1);
}

// First start on an empty database -----------------------------------------------------------

// The start-up window is told what the build does; the database's writes stay forced
// throughout, since switching them on a database in use is not safe on the server.
TEST(PartidaBancoVazio, SaysWhatItDoesAndKeepsTheWritesForced)
{
    SchemaDatabase db;
    ASSERT_EQ(escritaForcada(db), 1);
    QStringList mensagens;
    QList<int> escritas;
    db.ctx().progresso = [&](const QString& mensagem) {
        mensagens.append(mensagem);
        if (escritas.size() < 3) escritas.append(escritaForcada(db));
    };
    db.construir();

    EXPECT_EQ(escritas, QList<int>({1, 1, 1}));
    EXPECT_EQ(escritaForcada(db), 1);
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.front(), QStringLiteral("Criando o banco de dados"));
    for (const char* esperada : {"Iniciando atualização da estrutura de dados para a versão 0.1.0",
                                 "Iniciando atualização da estrutura de dados para a versão 0.6.0",
                                 "Iniciando atualização da estrutura de dados para a versão 1.3.8.5-3"}) {
        EXPECT_TRUE(mensagens.contains(QString::fromUtf8(esperada))) << esperada;
    }
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from CIDADE")), 398);

    // A current database says nothing.
    mensagens.clear();
    db.construir();
    EXPECT_EQ(mensagens, QStringList());
}

// The server's online validation of the database ("host/port:file"): its whole report.
QString validacao(const QString& alvo)
{
    const qsizetype dois = alvo.indexOf(QLatin1Char(':'), alvo.indexOf(QLatin1Char('/')));
    const auto credenciais = qv::test::Credentials::fromEnvironment();
    QProcess fbsvcmgr;
    fbsvcmgr.setProcessChannelMode(QProcess::MergedChannels);
    fbsvcmgr.start(QStringLiteral("fbsvcmgr"),
                   {alvo.left(dois) + QStringLiteral(":service_mgr"), QStringLiteral("-user"), credenciais.user,
                    QStringLiteral("-password"), credenciais.password, QStringLiteral("action_validate"),
                    QStringLiteral("dbname"), alvo.mid(dois + 1)});
    if (!fbsvcmgr.waitForFinished(120000)) return QStringLiteral("fbsvcmgr did not end");
    return QString::fromLocal8Bit(fbsvcmgr.readAll()) + QStringLiteral("\nexit ") + QString::number(fbsvcmgr.exitCode());
}

// A new database is built in few transactions, each holding many schema statements; the
// server must find every page and record of it sound.
TEST(PartidaBancoVazio, LeavesADatabaseTheServerValidatesWithoutFault)
{
    SchemaDatabase db;
    db.construir();
    const QString relatorio = validacao(db.alvo());
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Validation finished"))) << relatorio.toStdString();
    EXPECT_TRUE(relatorio.endsWith(QStringLiteral("exit 0"))) << relatorio.toStdString();
    // Every relation validated is reported "is ok".
    const QRegularExpression relacao(QStringLiteral("Relation \\d+ \\([A-Z0-9_$]+\\)\\s*$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression ok(QStringLiteral("Relation \\d+ \\([A-Z0-9_$]+\\) is ok\\s*$"),
                                QRegularExpression::MultilineOption);
    const auto contar = [&relatorio](const QRegularExpression& re) {
        qsizetype n = 0;
        for (auto it = re.globalMatch(relatorio); it.hasNext(); it.next()) ++n;
        return n;
    };
    EXPECT_GT(contar(relacao), 50);
    EXPECT_EQ(contar(ok), contar(relacao)) << relatorio.toStdString();
    for (const char* falha : {"error", "corrupt", "warning", "orphan", "damaged"})
        EXPECT_FALSE(relatorio.contains(QLatin1String(falha), Qt::CaseInsensitive))
            << falha << "\n" << relatorio.toStdString();
}

// Every row of every table as text, but for the values each build draws afresh: times of
// the build and the salted hash of the first password.
QStringList linhas(SchemaDatabase& db)
{
    QStringList todas;
    for (const QString& tabela : db.tabelas()) {
        QStringList colunas;
        for (const auto& [coluna, tipo] : db.colunas(tabela)) {
            if (tipo.startsWith(QLatin1String("TIMESTAMP")) || tipo.startsWith(QLatin1String("DATE"))
                || tipo.startsWith(QLatin1String("TIME")) || coluna == QLatin1String("DE_SENHA")) {
                continue;
            }
            colunas.append(coluna);
        }
        if (colunas.isEmpty()) continue;
        QStringList daTabela;
        for (const qv::fb::Row& r : db.rows(QStringLiteral("select ") + colunas.join(QStringLiteral(", "))
                                            + QStringLiteral(" from ") + tabela)) {
            QStringList valores;
            for (const qv::fb::Value& v : r) valores.append(v.isNull() ? QStringLiteral("<null>") : v.asString().trimmed());
            daTabela.append(tabela + QStringLiteral(": ") + valores.join(QStringLiteral(" | ")));
        }
        std::sort(daTabela.begin(), daTabela.end());
        todas += daTabela;
    }
    return todas;
}

// An empty database built at one start against a database of the oldest schema (the
// builders before the steps) brought up by a later start, whose catalogue read vouches for
// the builders' objects until the first step runs.
TEST(PartidaBancoVazio, EndsObjectForObjectAndRowForRowAsAnOlderDatabaseBroughtUp)
{
    SchemaDatabase novo;
    novo.construir();

    SchemaDatabase antigo;
    TZTK_BuildDataBase(antigo.ctx()).Build();
    TQVF_BuildDataBase(antigo.ctx()).Build();
    TFIN_BuildDataBase(antigo.ctx()).Build();
    antigo.construir();

    EXPECT_EQ(diferencas(antigo.retrato(), novo.retrato()), QStringList());
    EXPECT_EQ(diferencas(linhas(antigo), linhas(novo)), QStringList());
}

}  // namespace
