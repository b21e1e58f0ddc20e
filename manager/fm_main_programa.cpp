#include "manager/fm_main_programa.h"

#include "backoffice/program/ambiente_programa.h"
#include "core/program_context.h"
#include "manager/fm_main.h"
#include "platform/escpos/impressora.h"
#include "services/servicos_programa.h"

namespace qv::adm {

namespace {

// Built before the window and freed after it, which keeps a reference to it.
struct TPartesAdm {
    qv::escpos::Impressora impressora;
};

class TJanelaAdm : private TPartesAdm, public Tfrm_main {
public:
    TJanelaAdm(TProgramContext& context, TServicosPrograma& servicos)
        : Tfrm_main(TDependenciasAdm{ambienteDoPrograma(context, servicos), context.funcoes(), servicos.Parametros(),
                                     impressora, {}})
    {
    }
};

}  // namespace

std::unique_ptr<QWidget> criarJanelaAdministracao(TProgramContext& context, TServicosPrograma& servicos)
{
    return std::make_unique<TJanelaAdm>(context, servicos);
}

}  // namespace qv::adm
