#pragma once
// Numbers of the provisional service receipts (RPS) of the municipal service invoice, drawn
// from the one NFS_CURITIBA row when the installation issues them for that city.

#include <QString>

class TCaixaPrompts;
class TDBFuncoesFIB;
class TParametros;

class TFuncoesCaixa {
public:
    TFuncoesCaixa(TDBFuncoesFIB& prDB, const TParametros& prParametros, TCaixaPrompts& prPrompts);

    // The next RPS number, committed at once in a transaction of its own, so that it stays
    // used whatever becomes of the caller's settlement. 0, touching nothing, when the NFS city
    // setting is not exactly "CURITIBA". Without the numbering row: a warning, then the silent
    // abort (qv::EAbortoSilencioso). Terminals numbering at the same moment wait for one
    // another and never receive the same number; a database error reaches the caller.
    int getNumRPS();
    // The RPS series, trimmed; empty for another city or without the numbering row.
    QString getNumRPSSerie();

private:
    bool numeraCuritiba() const;

    TDBFuncoesFIB& m_db;
    const TParametros& m_parametros;
    TCaixaPrompts& m_prompts;
};
