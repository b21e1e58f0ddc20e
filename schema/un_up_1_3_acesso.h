#pragma once
// The access-control and equipment sub-steps of version 1.3 (1.3.1.3-1 to 1.3.8.5): forms
// and periods of credentialed persons, manufacturers, work modes and equipment models,
// the equipment's settings folded into its parameter text, situation columns of the access
// tables, the agreement receivables of past stays and the movement's snapshot columns.
// Each sub-step has a guard and record of its own; TUp_1_3_0_0 runs them after its own.

#include "schema/un_update.h"

#include <QString>
#include <QStringList>

class TUp_1_3_acesso : public TUpdate {
public:
    using TUpdate::TUpdate;

    // Runs every sub-step not yet recorded, in order; answers whether any of them ran.
    bool execute() override;

    // The step strings in running order.
    static const QStringList& versoes();
};
