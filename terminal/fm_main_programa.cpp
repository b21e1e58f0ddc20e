#include "terminal/fm_main_programa.h"

#include "core/program_context.h"
#include "platform/escpos/impressora.h"
#include "services/servicos_programa.h"
#include "services/un_FuncoesFinanceiro.h"
#include "terminal/caixa_prompts_janela.h"
#include "terminal/fm_main.h"
#include "terminal/programa_janelas.h"

namespace {

// Built before the window and freed after it, which keeps references to them.
struct TPartesTerminal {
    TPartesTerminal(TProgramContext& context, TServicosPrograma& servicos)
        : financeiro(context.dbFuncoesFIB(), servicos.Parametros(), prompts,
                     [&context] { return context.app().SegSistema().UsuarioID(); })
    {
    }

    qv::escpos::Impressora impressora;
    TCaixaPromptsJanela prompts;
    TFuncoesFinanceiro financeiro;
};

class TJanelaTerminal : private TPartesTerminal, public Tfrm_main {
public:
    TJanelaTerminal(TProgramContext& context, TServicosPrograma& servicos)
        : TPartesTerminal(context, servicos),
          Tfrm_main(TDependenciasMain{context.app().SegSistema(), context.app().NomeSistema(), context.dbFuncoesFIB(),
                                      context.funcoes(), servicos.Parametros(), servicos.FuncoesAcesso(), financeiro,
                                      impressora, [&context] { return efetuarLoginDoPrograma(context); },
                                      [&context] { return context.app().oConn().connected(); }, {}, {}, {}, {}})
    {
    }
};

}  // namespace

std::unique_ptr<QWidget> criarJanelaTerminal(TProgramContext& context, TServicosPrograma& servicos)
{
    return std::make_unique<TJanelaTerminal>(context, servicos);
}
