#pragma once
// What the movement window works with in a window program: the settlement by hand through the
// terminal's settlement, the payment methods and the contract search, built for one opening.

#include "backoffice/parking/fm_cad_voran_movto.h"
#include "backoffice/program/ambiente_programa.h"
#include "services/un_BaixaSaida.h"
#include "services/un_MovtoManual.h"
#include "services/un_SaidaTerminal.h"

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
