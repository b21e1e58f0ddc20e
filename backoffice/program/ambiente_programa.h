#pragma once
// The registration environment of a window program, wired to the program's services after its
// login: the cash screens' note dialog and the movement window they open on a register.

#include "backoffice/framework/cadastro_ambiente.h"

class TProgramContext;
class TServicosPrograma;

// `impressora` is the station's receipt printer, for the movement window that the cash
// screens open.
TAmbienteCadastro ambienteDoPrograma(TProgramContext& context, TServicosPrograma& servicos,
                                     TACSSMARTCARD* leitor = nullptr, qv::escpos::Impressora* impressora = nullptr);
