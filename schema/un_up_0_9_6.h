#pragma once
// Version step 0.9.6: the first accounts of the plan, the band's account and the financial
// entry's values.

#include "schema/un_update.h"

#include <QString>

class TUpSQL;

// One account of FIN_PLCONTA with a fixed ID; parent 0 for a root.
void upInserirConta(const TUpSQL& sql, int id, const QString& descricao, const QString& numero, int pai);

class TUp_0_9_6 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
