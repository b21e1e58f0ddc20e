#include "schema/un_update.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/error/error_text.h"
#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_sessao_schema.h"

#include <chrono>
#include <thread>

namespace {

// Holders of the schema lock in this thread; only the outermost one takes it.
thread_local int tHolders = 0;

const QString kTabelaTrava = QStringLiteral("SYS_VERSAODB_TRAVA");
// Tries of 100 ms between two looks at whether the holder's attachment is still there.
constexpr int kTentativasPorVerificacaoDoDono = 30;

void executarCurto(qv::fb::Database& database, const QString& sql)
{
    qv::fb::Transaction transaction(database);
    qv::fb::Statement(transaction, sql).execute();
    transaction.commit();
}

// The table and its one row; either may have been made by another program a moment ago,
// so refusals are expected here and not worth a log line.
void criarTabelaTrava(qv::fb::Database& database)
{
    try {
        executarCurto(database, QStringLiteral("CREATE TABLE ") + kTabelaTrava
                                    + QStringLiteral(" (ID INTEGER NOT NULL, NU_CONEXAO BIGINT, DH_TRAVA TIMESTAMP,"
                                                     " CONSTRAINT PK_")
                                    + kTabelaTrava + QStringLiteral(" PRIMARY KEY (ID))"));
    } catch (const qv::fb::Error&) {
    }
    try {
        executarCurto(database, QStringLiteral("INSERT INTO ") + kTabelaTrava
                                    + QStringLiteral(" (ID) SELECT 1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM ")
                                    + kTabelaTrava + QStringLiteral(" WHERE ID = 1)"));
    } catch (const qv::fb::Error&) {
    }
}

// Whether the attachment `dono` is still there. Asked of the monitoring tables on an
// attachment of its own, let go at once: an attachment that read them keeps what the others
// were using at that moment in use until it goes, and the holder's schema work needs it.
bool conexaoViva(const qv::fb::Database& database, std::int64_t dono)
{
    qv::fb::Database olhar;
    olhar.setDatabaseName(database.databaseName());
    olhar.setParams(database.params());
    olhar.setLibraryName(database.libraryName());
    olhar.setSqlDialect(database.sqlDialect());
    bool viva = true;  // what cannot be asked counts as there
    try {
        olhar.attach();
        qv::fb::Transaction transaction(olhar);
        viva = qv::fb::firstRow(transaction, QStringLiteral("SELECT 1 FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :DONO"),
                                {{QStringLiteral("DONO"), dono}})
                   .has_value();
        transaction.commit();
    } catch (const qv::fb::Error&) {
    }
    olhar.detach();
    return viva;
}

// Runs an UPDATE of the claim row that answers the row's key when it took the claim.
bool tomar(qv::fb::Database& database, const QString& sql, const qv::fb::Params& params)
{
    qv::fb::Transaction transaction(database);
    qv::fb::Statement claim(transaction, sql);
    claim.setParams(params);
    claim.execute();
    const bool claimed = !claim.field(0).isNull();
    transaction.commit();
    return claimed;
}

// Claims the row for this attachment when nobody holds it or, with `verDono`, when its
// holder's attachment is gone. Throws qv::fb::Error when the table or its row is missing.
bool reivindicar(qv::fb::Database& database, bool verDono)
{
    const QString prefixo = QStringLiteral("UPDATE ") + kTabelaTrava
                            + QStringLiteral(" t SET t.NU_CONEXAO = CURRENT_CONNECTION, t.DH_TRAVA = CURRENT_TIMESTAMP"
                                             " WHERE t.ID = 1 AND ");
    try {
        // The count of affected records takes in the rows the condition read, so the
        // returned key says whether the row was claimed.
        if (tomar(database,
                  prefixo + QStringLiteral("(t.NU_CONEXAO IS NULL OR t.NU_CONEXAO = CURRENT_CONNECTION"
                                           " OR (t.NU_CONEXAO < 0 AND t.DH_TRAVA < DATEADD(-60 SECOND TO CURRENT_TIMESTAMP)))"
                                           " RETURNING t.ID"),
                  {}))
            return true;
    } catch (const qv::fb::Error& e) {
        if (e.isLockConflict()) return false;  // claimed by another program this very moment
        throw;
    }
    qv::fb::Value dono;
    {
        qv::fb::Transaction transaction(database);
        const auto linha = qv::fb::firstRow(transaction, QStringLiteral("SELECT NU_CONEXAO FROM ") + kTabelaTrava
                                                             + QStringLiteral(" WHERE ID = 1"));
        transaction.commit();
        if (!linha) throw qv::fb::Error(QStringLiteral("Sem linha de trava"));
        dono = (*linha)[0];
    }
    if (!verDono || dono.isNull() || dono.asInt64() <= 0 || conexaoViva(database, dono.asInt64())) return false;
    try {
        return tomar(database, prefixo + QStringLiteral("t.NU_CONEXAO = :DONO RETURNING t.ID"), {{QStringLiteral("DONO"), dono}});
    } catch (const qv::fb::Error& e) {
        if (e.isLockConflict()) return false;
        throw;
    }
}

}  // namespace

// TTravaSchema -------------------------------------------------------------------------------

const QString& TTravaSchema::tabela()
{
    return kTabelaTrava;
}

std::int64_t TTravaSchema::ceder(qv::fb::Database& database)
{
    qv::fb::Transaction transaction(database);
    qv::fb::Statement marca(transaction, QStringLiteral("UPDATE ") + kTabelaTrava
                                             + QStringLiteral(" SET NU_CONEXAO = -CURRENT_CONNECTION, DH_TRAVA = CURRENT_TIMESTAMP"
                                                              " WHERE ID = 1 AND NU_CONEXAO = CURRENT_CONNECTION"
                                                              " RETURNING -NU_CONEXAO"));
    marca.execute();
    const qv::fb::Value anterior = marca.field(0);
    transaction.commit();
    return anterior.isNull() ? 0 : anterior.asInt64();
}

bool TTravaSchema::retomar(qv::fb::Database& database, std::int64_t anterior)
{
    if (anterior <= 0) return false;
    qv::fb::Transaction transaction(database);
    qv::fb::Statement volta(transaction, QStringLiteral("UPDATE ") + kTabelaTrava
                                             + QStringLiteral(" SET NU_CONEXAO = CURRENT_CONNECTION, DH_TRAVA = CURRENT_TIMESTAMP"
                                                              " WHERE ID = 1 AND NU_CONEXAO = :ANTERIOR RETURNING ID"));
    volta.setParam(QStringLiteral("ANTERIOR"), -anterior);
    volta.execute();
    const bool retomada = !volta.field(0).isNull();
    transaction.commit();
    return retomada;
}

TTravaSchema::TTravaSchema(TSchemaContext& ctx, int esperaSegundos)
{
    if (tHolders++ > 0) return;
    std::shared_ptr<qv::fb::Database> database = ctx.db.getDatabase();
    if (!database || !database->isAttached()) return;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(esperaSegundos);
    // Another program may be making the table right now; a table that cannot be had after
    // these tries leaves the work to go on as it would without one.
    int tentativasSemTabela = 20;
    for (int tentativa = 0;; ++tentativa) {
        try {
            if (reivindicar(*database, tentativa % kTentativasPorVerificacaoDoDono == 0)) {
                FBanco = std::move(database);
                return;
            }
        } catch (const qv::fb::Error&) {
            if (--tentativasSemTabela == 0) return;
            criarTabelaTrava(*database);
        }
        if (std::chrono::steady_clock::now() >= limite) {
            ctx.addLog(QStringLiteral("Estrutura do banco atualizada sem exclusividade: outro programa a atualizava"));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TTravaSchema::~TTravaSchema()
{
    if (FBanco) {
        try {
            executarCurto(*FBanco, QStringLiteral("UPDATE ") + kTabelaTrava
                                       + QStringLiteral(" SET NU_CONEXAO = NULL, DH_TRAVA = NULL"
                                                        " WHERE ID = 1 AND NU_CONEXAO = CURRENT_CONNECTION"));
        } catch (const qv::fb::Error&) {
            // With the attachment gone the claim lapses by itself.
        }
    }
    --tHolders;
}

// TUpdate ------------------------------------------------------------------------------------

TDBFuncoesFIB& TUpdate::db() const
{
    return FCtx.db;
}

bool TUpdate::guarded(const QString& versao, const std::function<bool()>& body)
{
    if (db().versaoExiste(versao)) return false;
    const TTravaSchema trava(FCtx);
    // Another program may have run the step while this one waited for the lock.
    if (db().versaoExiste(versao)) return false;
    // A step may change anything, through any path: the catalogue read at the start no
    // longer vouches for what it held.
    if (TCatalogoLido* catalogo = db().catalogo()) catalogo->invalidar();
    if (FCtx.progresso) FCtx.progresso(QStringLiteral("Iniciando atualização da estrutura de dados para a versão ") + versao);
    // The step's statements and its record go in one batch, committed when the scope ends,
    // whatever the step answers.
    const TLoteEmUso lote(FCtx);
    const int recusasAntes = qv::esquema::recusasPorObjetoEmUso();
    try {
        if (!body()) return false;
        // What the server refuses only at the commit is refused now, before the record.
        db().confirmarLote();
    } catch (const std::exception& e) {
        FCtx.addLog(QStringLiteral("ERRO na atualização da versão ") + versao + QStringLiteral(": ") + qv::errorText(e));
        return false;
    }
    // A statement another program kept from running (an object in use past the wait) leaves
    // the step to run again at the next start.
    if (qv::esquema::recusasPorObjetoEmUso() != recusasAntes) {
        FCtx.addLog(QStringLiteral("ERRO na atualização da versão ") + versao
                    + QStringLiteral(": um objeto do banco estava em uso por outro programa; a versão será aplicada "
                                     "novamente no próximo início."));
        return false;
    }
    db().addVersao(versao);
    return true;
}

void TUpdate::addMensagem(const QString& /*texto*/)
{
    avancarProgresso();
}

void TUpdate::iniciarProgresso(int /*count*/) {}

void TUpdate::avancarProgresso() {}

bool executarSQL(TDBFuncoesFIB& db, const std::function<void(const QString&)>& addLog, const QString& sql,
                 const TZTK_Conn::Params& params)
{
    return db.executar(sql, params, addLog);
}

bool TUpdate::executar(const QString& sql, const TZTK_Conn::Params& params)
{
    return executarSQL(db(), FCtx.addLog, sql, params);
}

std::optional<bool> TUpdate::encontra(const QString& sql, const TZTK_Conn::Params& params)
{
    return db().encontra(sql, params);
}
