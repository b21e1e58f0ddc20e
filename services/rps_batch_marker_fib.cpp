#include "services/rps_batch_marker_fib.h"

#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

namespace qv {

namespace {

const QString kUpdateSql = QStringLiteral(
    "update VORAN_MOVTO set NU_LOTERPS = :NU_LOTERPS"
    " where NU_RPS = :NU_RPS and coalesce(NU_SERIERPS, '') = :NU_SERIERPS");

// A terminal may hold a paid movement for a moment (the exit registered from the patio);
// waiting a little spares the cashier a batch refused for that.
constexpr int kLockWaitSeconds = 10;

int wholeNumber(const QString& text, const QString& what)
{
    try {
        return textToInteger(text);
    } catch (const ConversionError&) {
        throw RpsBatchError(QStringLiteral("%1 inválido: \"%2\"").arg(what, text));
    }
}

QString describe(const RpsMovementKey& key)
{
    return key.serie.isEmpty() ? QStringLiteral("RPS %1 sem série").arg(key.numero)
                               : QStringLiteral("RPS %1 da série \"%2\"").arg(key.numero, key.serie);
}

}  // namespace

TRpsBatchMarkerFIB::TRpsBatchMarkerFIB(TDBFuncoesFIB& dbFuncoes) : m_dbFuncoes(dbFuncoes) {}

void TRpsBatchMarkerFIB::markBatch(const QString& batchNumber, const std::vector<RpsMovementKey>& movements)
{
    const int lote = wholeNumber(batchNumber, QStringLiteral("número de lote"));
    if (movements.empty()) return;
    try {
        // Rolled back by its owner on any way out but the commit below.
        const auto transaction = m_dbFuncoes.getNovaTransaction();
        transaction->setOptions(fb::TransactionOptions::readCommittedWait(kLockWaitSeconds));
        fb::Statement update(*transaction, kUpdateSql);
        for (const RpsMovementKey& key : movements) {
            update.setParam(QStringLiteral("NU_LOTERPS"), lote);
            update.setParam(QStringLiteral("NU_RPS"), wholeNumber(key.numero, QStringLiteral("número de RPS")));
            update.setParam(QStringLiteral("NU_SERIERPS"), key.serie);
            if (update.execute() == 0)
                throw RpsBatchError(QStringLiteral("nenhum movimento com o %1").arg(describe(key)));
        }
        transaction->commit();
    } catch (const RpsBatchError&) {
        throw;
    } catch (const std::exception& e) {
        throw RpsBatchError(QString::fromUtf8(e.what()));
    }
}

}  // namespace qv
