#pragma once
// Marks the parking movements of one RPS batch file with its batch number
// (VORAN_MOVTO.NU_LOTERPS) on the program's database.

#include "services/classXMLRPS.h"

#include <QString>

#include <vector>

class TDBFuncoesFIB;

namespace qv {

// All marks of a file in one transaction: either every receipt's movement carries the batch
// number afterwards or none does. A receipt matches the movements with its NU_RPS and
// NU_SERIERPS; an empty series matches a null or blank NU_SERIERPS, as movements numbered
// without a series store it either way. A receipt that matches no movement fails the batch,
// since its file would otherwise go out with a receipt that the next batch sends again.
class TRpsBatchMarkerFIB final : public RpsBatchMarker {
public:
    explicit TRpsBatchMarkerFIB(TDBFuncoesFIB& dbFuncoes);

    // Throws RpsBatchError, after rolling back, on a batch or receipt number that is not a
    // whole number, a receipt without movement, or any database error.
    void markBatch(const QString& batchNumber, const std::vector<RpsMovementKey>& movements) override;

private:
    TDBFuncoesFIB& m_dbFuncoes;
};

}  // namespace qv
