#pragma once
// Version step 1.1.5.0: credentialed persons, one for every monthly-customer contract.

#include "schema/un_update.h"

class TUp_1_1_5_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
