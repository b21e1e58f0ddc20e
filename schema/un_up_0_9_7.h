#pragma once
// Version step 0.9.7: the expense accounts and the financial entry's history text.

#include "schema/un_update.h"

class TUp_0_9_7 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
