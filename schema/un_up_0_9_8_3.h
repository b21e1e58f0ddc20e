#pragma once
// Version step 0.9.8.3: notes of a cash register; financial entries without a status become active.

#include "schema/un_update.h"

class TUp_0_9_8_3 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
