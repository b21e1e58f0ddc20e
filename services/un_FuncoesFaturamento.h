#pragma once
// Billing movements: what was billed to a person or a contract (FAT_MOVTO), its item
// (FAT_MOVTO_ITEM) and its link to the financial entry that pays it (FAT_MOVTO_FIN). Keeps no
// state. Keys are passed and answered as decimal text.

#include "platform/currency/currency.h"

#include <QDateTime>
#include <QString>

class TDBFuncoesFIB;

namespace qv::fb {
class Transaction;
}

// Billing situations of a movement (GEN_SIT_FAT).
namespace qv::fat {
inline constexpr int kSitFatPendente = 101;
inline constexpr int kSitFatFechado = 4;
}  // namespace qv::fat

class TFuncoesFaturamento {
public:
    explicit TFuncoesFaturamento(TDBFuncoesFIB& prDB);

    // With oTrans the rows are written in it and nothing is committed; without, each
    // operation works in a transaction of its own and commits it whole. Database errors
    // reach the caller. Blank keys are stored as null.
    QString addMovto(qv::fb::Transaction* oTrans, const QDateTime& prDHMovto, const QString& prCodPessoa,
                     const QString& prCodContrato, bool prFechado);
    QString addMovtoItem(qv::fb::Transaction* oTrans, const QString& prCodFatMovto, const QString& prCodProduto,
                         qv::Currency prValorItem, qv::Currency prQuantidade);
    QString addMovtoFin(qv::fb::Transaction* oTrans, const QString& prCodFatMovto, const QString& prCodFinMovto);
    // Settles the movement at prDHMovto, whatever its situation; false when there is none.
    bool baixarMovto(qv::fb::Transaction* oTrans, const QString& prCodMovto, const QDateTime& prDHMovto);
    // Cancels the movement and its items (rows are marked, never deleted); false, with
    // nothing written, when there is no such movement.
    bool excluirMovto(qv::fb::Transaction* oTrans, const QString& prCodFatMovto);

private:
    TDBFuncoesFIB& m_db;
};
