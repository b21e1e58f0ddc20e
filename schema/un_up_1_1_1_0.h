#pragma once
// Version step 1.1.1.0: notes that the system writes on an operator cash register.

#include "schema/un_update.h"

class TUp_1_1_1_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
