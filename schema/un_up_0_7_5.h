#pragma once
// Version step 0.7.5: movements remember the agreement value row that priced them.

#include "schema/un_update.h"

class TUp_0_7_5 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
