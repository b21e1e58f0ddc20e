#include "schema/un_update.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

namespace {

// Holders of the schema lock in this thread; only the outermost one takes it.
thread_local int tHolders = 0;

const QString kTabelaTrava = QStringLiteral("SYS_VERSAODB_TRAVA");

QString errorText(const std::exception& e)
{
    if (const auto* fbError = dynamic_cast<const qv::fb::Error*>(&e)) return fbError->text();
    return QString::fromUtf8(e.what());
}

void executarSemLog(qv::fb::Database& database, const QString& sql)
{
    qv::fb::Transaction transaction(database, qv::fb::TransactionOptions::readCommittedWait(0));
    qv::fb::Statement(transaction, sql).execute();
    transaction.commit();
}

// The table and its one row; either may have been made by another program a moment ago,
// so refusals are expected here and not worth a log line.
void criarTabelaTrava(qv::fb::Database& database)
{
    try {
        executarSemLog(database, QStringLiteral("CREATE TABLE ") + kTabelaTrava
                                     + QStringLiteral(" (ID INTEGER NOT NULL, CONSTRAINT PK_") + kTabelaTrava
                                     + QStringLiteral(" PRIMARY KEY (ID))"));
    } catch (const qv::fb::Error&) {
    }
    try {
        executarSemLog(database, QStringLiteral("INSERT INTO ") + kTabelaTrava
                                     + QStringLiteral(" (ID) SELECT 1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM ")
                                     + kTabelaTrava + QStringLiteral(" WHERE ID = 1)"));
    } catch (const qv::fb::Error&) {
    }
}

// The lock row held by a waiting transaction; null when there is no row to lock.
std::unique_ptr<qv::fb::Transaction> travarLinha(qv::fb::Database& database)
{
    auto transaction = std::make_unique<qv::fb::Transaction>(
        database, qv::fb::TransactionOptions::readCommittedWait(TTravaSchema::kEsperaSegundos));
    transaction->start();
    qv::fb::Statement lock(*transaction,
                           QStringLiteral("SELECT ID FROM ") + kTabelaTrava + QStringLiteral(" WHERE ID = 1 WITH LOCK"));
    lock.execute();
    if (lock.eof()) return nullptr;
    lock.close();
    return transaction;
}

}  // namespace

// TTravaSchema -------------------------------------------------------------------------------

const QString& TTravaSchema::tabela()
{
    return kTabelaTrava;
}

TTravaSchema::TTravaSchema(TSchemaContext& ctx)
{
    if (tHolders++ > 0) return;
    const std::shared_ptr<qv::fb::Database> database = ctx.db.getDatabase();
    if (!database || !database->isAttached()) return;
    for (int attempt = 0; attempt < 2 && !FTransacao; ++attempt) {
        try {
            FTransacao = travarLinha(*database);
        } catch (const qv::fb::Error& e) {
            if (e.isLockConflict()) {
                ctx.addLog(QStringLiteral("Estrutura do banco atualizada sem exclusividade: ") + e.text());
                return;
            }
        }
        if (!FTransacao && attempt == 0) criarTabelaTrava(*database);
    }
}

TTravaSchema::~TTravaSchema()
{
    // Rolling back releases the row; the waiting program then takes it.
    FTransacao.reset();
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
    try {
        if (!body()) return false;
    } catch (const std::exception& e) {
        FCtx.addLog(QStringLiteral("ERRO na atualização da versão ") + versao + QStringLiteral(": ") + errorText(e));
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

bool TUpdate::executar(const QString& sql, const TZTK_Conn::Params& params)
{
    std::unique_ptr<TNovaQuery> query = db().getNovoQuery(sql, false);
    if (!query) return false;
    try {
        query->transaction().start();
        for (const auto& [name, value] : params) query->statement().setParam(name, value);
        query->statement().execute();
        query->transaction().commit();
        return true;
    } catch (const std::exception& e) {
        FCtx.addLog(errorText(e));
        return false;  // the query's transaction rolls back with it
    }
}

std::optional<bool> TUpdate::encontra(const QString& sql, const TZTK_Conn::Params& params)
{
    try {
        std::unique_ptr<qv::fb::DataSet> dataSet = db().getNovoDataSetSelect(sql);
        for (const auto& [name, value] : params) dataSet->setParam(name, value);
        dataSet->open();
        return !dataSet->isEmpty();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
