#pragma once
// Version step 1.2.0.2: a contract card reaches its card through its credential only.

#include "schema/un_update.h"

class TUp_1_2_0_2 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
