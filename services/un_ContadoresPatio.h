#pragma once
// The two counters of the terminal's main page: casual vehicles and monthly customers with
// an active card link still inside, for one operating company.

#include <QString>

class TDBFuncoesFIB;

struct TContadoresPatio {
    qint64 rotativo = 0;
    qint64 mensalista = 0;
};

// Database errors are thrown.
TContadoresPatio contarPatio(TDBFuncoesFIB& db, const QString& codEmpresa);
