#pragma once
// Version step 1.2.0.3: room in SEG_USUARIO.DE_SENHA for the hashed form of a password, before
// step 1.2.1.0 copies the old users into it.

#include "schema/un_update.h"

class TUp_1_2_0_3 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
