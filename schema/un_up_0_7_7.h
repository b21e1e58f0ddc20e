#pragma once
// Version step 0.7.7: services sold with a stay (types, services and their items).

#include "schema/un_update.h"

class TUp_0_7_7 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
