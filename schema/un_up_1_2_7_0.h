#pragma once
// Version step 1.2.7.0: audit times of the credentials and equipment, equipment parameter texts.

#include "schema/un_update.h"

class TUp_1_2_7_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
