#pragma once
// Version step 1.2.0.0: access tables moved to ID keys, credential cards and vehicles, security tables.

#include "schema/un_update.h"

class TUp_1_2_0_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
