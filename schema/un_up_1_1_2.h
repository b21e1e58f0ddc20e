#pragma once
// Version step 1.1.2: service invoices: RPS number and customer on the movement, RPS numbering table.

#include "schema/un_update.h"

class TUp_1_1_2 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
