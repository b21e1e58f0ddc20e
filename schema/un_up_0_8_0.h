#pragma once
// Version step 0.8.0: the driver of a contract's vehicle.

#include "schema/un_update.h"

class TUp_0_8_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
