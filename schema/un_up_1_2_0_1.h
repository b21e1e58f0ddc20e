#pragma once
// Version step 1.2.0.1: an ID column for every older table, automatic closing of cash registers and price tables.

#include "schema/un_update.h"

class TUp_1_2_0_1 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
