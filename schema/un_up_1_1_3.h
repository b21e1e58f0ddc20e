#pragma once
// Version step 1.1.3: RPS batches and the price table charged for a lost card.

#include "schema/un_update.h"

class TUp_1_1_3 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
