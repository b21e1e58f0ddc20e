#pragma once
// Version step 1.2.2.0: the municipalities of Paraná with their IBGE codes, the customer's
// address on a movement, the validity dates of a credentialed person.

#include "schema/un_update.h"

#include <QString>

#include <vector>

// One municipality of the IBGE table.
struct TMunicipio {
    int codigoIBGE = 0;
    QString nome;
};

// The municipalities of Paraná built into the program, in alphabetical order of name.
std::vector<TMunicipio> municipiosPR();

class TUp_1_2_2_0 : public TUpdate {
public:
    using TUpdate::TUpdate;
    bool execute() override;
};
