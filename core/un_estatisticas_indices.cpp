/*
 * Recomputes the selectivity statistics of the active user indexes on a background thread. The
 * worker attaches a connection of its own, built from the settings of the program's one, lists the
 * indexes, and runs one statement per index. The stop flag is shared between the threads, and
 * results or failures reach the log callback from the worker.
 */
#include "core/un_estatisticas_indices.h"

#include "platform/error/error_text.h"
#include "platform/fb/error.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QElapsedTimer>
#include <QStringList>

namespace {

QStringList indicesAtivos(qv::fb::Database& db)
{
    qv::fb::TransactionOptions leitura;
    leitura.readOnly = true;
    qv::fb::Transaction t(db, leitura);
    qv::fb::Statement st(t, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES "
                                           "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and coalesce(RDB$INDEX_INACTIVE, 0) = 0 "
                                           "order by RDB$RELATION_NAME, RDB$INDEX_NAME"));
    st.open();
    QStringList nomes;
    for (const qv::fb::Row& r : st.fetchAll()) nomes << r[0].asString();
    t.commit();
    return nomes;
}

// A catalogue name as a quoted identifier.
QString identificador(QString nome)
{
    // Embedded quotes are doubled, so A"B becomes "A""B".
    return QLatin1Char('"') + nome.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

int recalcularEstatisticasIndices(qv::fb::Database& db, const std::atomic<bool>& parar)
{
    int feitos = 0;
    for (const QString& nome : indicesAtivos(db)) {
        // Looked at only between indexes, so a stop waits for the statement already running.
        if (parar) break;
        try {
            // One transaction per index: a refusal loses that index alone, and the count covers
            // committed ones only.
            qv::fb::Transaction t(db);
            qv::fb::Statement(t, QStringLiteral("set statistics index ") + identificador(nome)).run();
            t.commit();
            ++feitos;
        } catch (const qv::fb::Error&) {
            // Another station recomputing the same index, or one dropped meanwhile.
            if (!db.isConnected()) throw;
        }
    }
    return feitos;
}

// The worker uses this object's members, so it must be joined before they go.
TRecalculoEstatisticas::~TRecalculoEstatisticas() { parar(); }

void TRecalculoEstatisticas::parar()
{
    FParar = true;
    aguardar();
}

void TRecalculoEstatisticas::aguardar()
{
    if (FThread.joinable()) FThread.join();
}

bool TRecalculoEstatisticas::iniciar(const qv::fb::Database& conexaoDoPrograma)
{
    if (FEmAndamento) return false;
    // A finished worker stays joinable until joined, and assigning over a joinable std::thread
    // ends the program.
    aguardar();
    auto db = std::make_shared<qv::fb::Database>();
    db->setDatabaseName(conexaoDoPrograma.databaseName());
    db->setParams(conexaoDoPrograma.params());
    db->setLibraryName(conexaoDoPrograma.libraryName());
    db->setSqlDialect(conexaoDoPrograma.sqlDialect());
    // Cleared only after the join, so an earlier stop does not cancel this run.
    FParar = false;
    FEmAndamento = true;
    FThread = std::thread([this, db] {
        QElapsedTimer relogio;
        relogio.start();
        try {
            db->attach();
            const int feitos = recalcularEstatisticasIndices(*db, FParar);
            db->detach();
            // A stopped run logs no total; a failure below is logged even then.
            if (FLog && !FParar)
                FLog(QStringLiteral("Estatísticas de %1 índices recalculadas em %2 ms.").arg(feitos).arg(relogio.elapsed()));
        } catch (const std::exception& e) {
            if (FLog) FLog(QStringLiteral("Estatísticas dos índices não recalculadas: ") + qv::errorText(e));
        }
        FEmAndamento = false;
    });
    return true;
}
