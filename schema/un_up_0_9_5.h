#pragma once
// Version step 0.9.5: categories become price tables and the bands get a table of their
// own; movements record their operators and, on databases from before the operator cash
// registers, the first cash register.

#include "schema/un_update.h"

class TUp_0_9_5 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
