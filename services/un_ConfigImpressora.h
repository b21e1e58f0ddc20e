#pragma once
// The receipt printer's set-up from CONFIG.INI section PRINT, the same for both window
// programs, and the copy counts of section USER. Every read writes its default back.

#include <QString>

class TFuncoes;

namespace qv::escpos {
class Impressora;
}

// PRINT as read: MODELNAME, PRINTNAME, PORT, GAVETA.
struct TConfigImpressora {
    QString modeloImpressora;  // FModeloImpressora
    QString nomeImpressora;    // FNomeImpressora: the named printer of the raw test page
    QString portaImpressora;   // FPortaImpressora
    bool usaGavetaImpressora = false;  // FUsaGavetaImpressora
};

// Reads PRINT and, when MODELNAME is not empty, sets the printer's model ("TEXTO" writes to
// "log_impressora.txt" in the log folder; a name outside the table keeps the model), its
// columns (COLUMNS, default "48"), whether each job waits for the printer's status answer
// (STATUS, default "TRUE"; "FALSE" for a printer that cannot answer) and port, and activates
// it. Answers what was read.
// Throws qv::escpos::ErroImpressora when activation fails and qv::ConversionError for a
// COLUMNS or GAVETA that is not a number or truth value: the terminal shows
// msgErroAtivacaoImpressora(), the administration program the error's own text.
TConfigImpressora configurarImpressora(const TFuncoes& funcoes, qv::escpos::Impressora& impressora);

// "Ocorreu algum erro durante a ativação da impressora.\r" and the support sentence.
QString msgErroAtivacaoImpressora();

// USER QTDEVIASRECIBOENTRADA / QTDEVIASRECIBOSAIDA (default "1"); qv::ConversionError when
// not a whole number.
int getQtdeViasReciboEntrada(const TFuncoes& funcoes);
int getQtdeViasReciboSaida(const TFuncoes& funcoes);
