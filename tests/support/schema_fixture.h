#pragma once
// A fresh database for schema tests: the program's connection and database helper over a
// temporary database, the schema context the builders take, and the log they write,
// captured as a list of entries.

#include "core/ZTK_ConnFIBPlus.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/column.h"
#include "schema/un_update.h"
#include "tests/support/test_database.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv::test {

class SchemaDatabase {
public:
    static const QString kPrefixo;       // the installation's HANDLE25 prefix
    static const QString kSenhaAdmin;    // the installation's initial administrator password

    // Creates and attaches the database; builds nothing. `senhaAdmin` is what the
    // installation setting answers.
    explicit SchemaDatabase(const QString& senhaAdmin = kSenhaAdmin);
    // A program's stack over an existing database ("host/port:file"), which stays.
    static std::unique_ptr<SchemaDatabase> sobre(const QString& alvo);
    ~SchemaDatabase();
    SchemaDatabase(const SchemaDatabase&) = delete;
    SchemaDatabase& operator=(const SchemaDatabase&) = delete;

    // One program start's schema work: the four builders in order.
    void construir();

    TSchemaContext& ctx() { return *m_ctx; }
    TDBFuncoesFIB& db() { return *m_helper; }
    TZTK_ConnFIBPlus& conn() { return *m_conn; }
    // "host/port:file"
    const QString& alvo() const { return m_alvo; }

    // Kills the program's attachment from the test's own, as a dropped network or a restarted
    // server does: the program learns of it at its next statement.
    void derrubarConexao();
    // Points the program's "database.ini" at a port where no server answers (false) or back
    // at the server (true); the next connect reads it.
    void servidorDisponivel(bool disponivel);
    // Points the program's "database.ini" at that loopback port (a proxy in front of the server;
    // 0: the server's own port) and attaches the program's connection through it.
    void conectarPelaPorta(quint16 porta);

    // The log entries written since the last call.
    QStringList takeLog();

    // Statements on an attachment of the test's own, committed at once; they throw.
    void exec(const QString& sql);
    std::vector<qv::fb::Row> rows(const QString& sql);
    // The first column of the first row; nothing when there is no row.
    std::optional<qv::fb::Value> scalar(const QString& sql);
    qint64 count(const QString& sql);

    // Columns of a table as the catalogue describes them: name -> "VARCHAR(50) ISO8859_1
    // PT_BR NOT NULL", "CHAR(25) ISO8859_1 PT_BR NULL", "INTEGER NULL", "NUMERIC(12,2) NULL",
    // "BLOB TEXT ISO8859_1 NULL", ...
    std::map<QString, QString> colunas(const QString& tabela);
    // User tables.
    QStringList tabelas();

    // Everything a start may change, as text: tables with their columns and types,
    // constraints, generators with their values, procedures, and row counts.
    QStringList retrato();

private:
    struct Existente {};
    SchemaDatabase(Existente, const QString& alvo);
    void abrir(const QString& senhaAdmin);
    void escreverDatabaseIni(const QString& porta);
    qv::fb::Database& propria();

    std::unique_ptr<TempDatabase> m_temp;  // null over an existing database
    QString m_alvo;
    std::unique_ptr<qv::fb::Database> m_propria;
    QTemporaryDir m_confDir;
    std::mutex m_logMutex;
    QStringList m_log;
    std::unique_ptr<TZTK_ConnFIBPlus> m_conn;
    std::unique_ptr<TDBFuncoesFIB> m_helper;
    std::unique_ptr<TSchemaContext> m_ctx;
};

// The program's connection through a loopback port (a proxy) while the object lives, then
// straight to the server again, whatever the test did meanwhile.
class ProgramaPelaPorta {
public:
    ProgramaPelaPorta(SchemaDatabase& banco, quint16 porta) : m_banco(banco), m_porta(porta) { reconectar(); }
    ~ProgramaPelaPorta();
    ProgramaPelaPorta(const ProgramaPelaPorta&) = delete;
    ProgramaPelaPorta& operator=(const ProgramaPelaPorta&) = delete;

    // Attaches the program again through the port (after triggers were added, say).
    void reconectar() { m_banco.conectarPelaPorta(m_porta); }

private:
    SchemaDatabase& m_banco;
    quint16 m_porta;
};

// A suite's tests on one database of the current schema, built once for the suite; each test
// leaves it current again.
class SuiteSobreBancoAtual : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<SchemaDatabase>();
        s_db->construir();
        s_db->takeLog();
    }
    static void TearDownTestSuite() { s_db.reset(); }

    inline static std::unique_ptr<SchemaDatabase> s_db;
};

// Lines of `esperado` missing from `obtido` ("- ") and lines of `obtido` not expected ("+ ").
QStringList diferencas(const QStringList& esperado, const QStringList& obtido);

}  // namespace qv::test
