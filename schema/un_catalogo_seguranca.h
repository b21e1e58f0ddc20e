#pragma once
// The security catalogue: the two window programs' systems, their screens, the function
// groups and the functions of each screen, with their grants to the owning profile. Both
// window programs register it at every start; only what a database lacks is inserted, and
// nothing already there (a changed grant included) is touched.

#include "core/un_dbfuncoesFIB.h"

class TQVFSecSistema;

// Registration through the program's security object. A registration that cannot be made
// (no connection, a table missing) is skipped and the next one goes on.
void registrarCatalogoSeguranca(TQVFSecSistema& seg);
// The same through a security object of its own on the database helper; nothing without a
// database.
void registrarCatalogoSeguranca(TDBFuncoesFIB& db, TDBFuncoesFIB::LogFn addLog);
