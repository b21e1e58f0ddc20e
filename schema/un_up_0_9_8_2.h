#pragma once
// Version step 0.9.8.2: apportionments without a status become active.

#include "schema/un_update.h"

class TUp_0_9_8_2 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
