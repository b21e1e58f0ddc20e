#pragma once
// Version step 0.9.8.5: access control begins (equipment models, equipment, access log).

#include "schema/un_update.h"

class TUp_0_9_8_5 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
