#pragma once
// Version step 0.7.8: mixed receipt of agreements, agreement parts of a movement and the integration flag.

#include "schema/un_update.h"

class TUp_0_7_8 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
