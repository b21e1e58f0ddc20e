#pragma once
// The company lines printed at the head of the receipts and lists.

#include "services/un_DocumentosImpressora.h"

class TDBFuncoesFIB;

// The EMPRESA row of the key with its UF's abbreviation; all blank when there is none.
// Database errors are thrown.
TEmpresaRecibo lerEmpresaRecibo(TDBFuncoesFIB& db, const QString& handle25);
