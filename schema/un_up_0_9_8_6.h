#pragma once
// Version step 0.9.8.6: smartcards, their status history and log, and the cards of a contract.

#include "schema/un_update.h"

class TUp_0_9_8_6 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
