#pragma once
// Reads a movement back as its receipt for the movement window's reprint.

#include "services/un_DocumentosImpressora.h"

#include <optional>

class TDBFuncoesFIB;
class TParametros;

// The movement of `handle25` with its price table, make, model, colour and the payments of
// its financial entry, shaped by the system parameters; nothing when there is no such
// movement. Database errors are thrown.
std::optional<TReciboMovto> lerReciboMovto(TDBFuncoesFIB& db, const TParametros& parametros, const QString& handle25);
