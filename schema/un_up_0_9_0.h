#pragma once
// Version step 0.9.0: the default operating company, its CNPJ and the blocked plates.

#include "schema/un_update.h"

class TUp_0_9_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
