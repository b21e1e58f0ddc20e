#pragma once
// Version step 1.2.4.0: last access and situation of a credentialed person, entity of a financial entry.

#include "schema/un_update.h"

class TUp_1_2_4_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
