#pragma once
// Version step 0.9.8: financial entries without history text get an empty one.

#include "schema/un_update.h"

class TUp_0_9_8 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
