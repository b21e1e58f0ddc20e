#pragma once
// Version step 1.2.5.0: financial entries linked to a movement, release time, exit parameter.

#include "schema/un_update.h"

class TUp_1_2_5_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
