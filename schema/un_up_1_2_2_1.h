#pragma once
// Version step 1.2.2.1: financial tables tied together by their text keys.

#include "schema/un_update.h"

class TUp_1_2_2_1 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
