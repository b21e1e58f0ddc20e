#pragma once
// Version step 1.2.1.0: vehicle makes, models and colours, keys of the security tables, the four
// profiles and the old users copied with their passwords hashed.

#include "schema/un_update.h"

class TUp_1_2_1_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
