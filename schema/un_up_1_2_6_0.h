#pragma once
// Version step 1.2.6.0: the tolerance band of a price table and the settled-within-tolerance flag.

#include "schema/un_update.h"

class TUp_1_2_6_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
