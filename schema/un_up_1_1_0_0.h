#pragma once
// Version step 1.1.0.0: copies of the entry ticket and of the exit receipt per price table.

#include "schema/un_update.h"

class TUp_1_1_0_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
