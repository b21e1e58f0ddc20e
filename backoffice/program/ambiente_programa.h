#pragma once
// What a window program gives the back-office screens after its login: their environment,
// wired to the program's services (the cash screens' note dialog and the movement window they
// open on a register), and what the movement window works with.

#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/parking/fm_cad_voran_movto.h"
#include "services/un_BaixaSaida.h"
#include "services/un_MovtoManual.h"
#include "services/un_SaidaTerminal.h"

class TProgramContext;
class TServicosPrograma;

// `impressora` is the station's receipt printer, for the movement window that the cash
// screens open.
TAmbienteCadastro ambienteDoPrograma(TProgramContext& context, TServicosPrograma& servicos,
                                     TACSSMARTCARD* leitor = nullptr, qv::escpos::Impressora* impressora = nullptr);

// The movement window's settlement by hand through the terminal's settlement, the payment
// methods and the contract search, built for one opening.
class TMovtoPrograma {
public:
    // `impressora` is the station's receipt printer, for the reprint; null when none.
    TMovtoPrograma(TProgramContext& context, TServicosPrograma& servicos, qv::escpos::Impressora* impressora);
    TMovtoPrograma(const TMovtoPrograma&) = delete;
    TMovtoPrograma& operator=(const TMovtoPrograma&) = delete;

    TDependenciasMovto dependencias();

    TAmbienteCadastro ambiente;

private:
    qv::terminal::TBaixaSaida m_baixa;
    qv::voran::TMovtoManual m_manual;
    qv::terminal::TConsultaSaida m_consulta;
};
