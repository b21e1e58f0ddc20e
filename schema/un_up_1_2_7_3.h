#pragma once
// Version step 1.2.7.3: amounts of a movement brought in line with its financial entry.

#include "schema/un_update.h"

class TUp_1_2_7_3 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
