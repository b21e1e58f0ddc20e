#pragma once
// Step "0.1.0" of the framework builder: key counters and their procedure, system
// parameters, places, people and companies with their lookups, the old profile and user
// lists. Its parts are public because step "0.6.0" repeats them on older databases.

#include "schema/un_update.h"

class TUp_0_1_0 : public TUpdate {
public:
    using TUpdate::TUpdate;

    bool execute() override;

    // CONTADOR with one row per prefix and table, and GETGENERATOR over it.
    void contadores();
    // PARAMETROSIS.
    void tabelaParametros();
    // Countries, regions, the 27 federal units, cities and districts.
    void lugares();
    // People and companies with their lookups and parameter rows, the old profile and user
    // lists with their first rows, and ENTIDADEFISICA.NU_CNH as VARCHAR(15); includes
    // tabelaParametros().
    void cadastros();

    // Login of the installation's first user; its password is asked of the context once, when
    // the user is made.
    static const QString& loginAdministrador();

private:
    void primeiroUsuario();
    void cnhVarchar15();
};
