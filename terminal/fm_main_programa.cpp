#include "terminal/fm_main_programa.h"

#include "core/program_context.h"
#include "platform/escpos/impressora.h"
#include "services/servicos_programa.h"
#include "services/un_FuncoesFinanceiro.h"
#include "terminal/fm_main.h"
#include "terminal/fm_main_saida.h"
#include "terminal/programa_janelas.h"

namespace {

// Built before the window and freed after it, which keeps references to them.
struct TPartesTerminal {
    qv::escpos::Impressora impressora;
};

class TJanelaTerminal : private TPartesTerminal, public Tfrm_main {
public:
    TJanelaTerminal(TProgramContext& context, TServicosPrograma& servicos)
        : Tfrm_main(TDependenciasMain{context.app().SegSistema(), context.app().NomeSistema(), context.dbFuncoesFIB(),
                                      context.funcoes(), servicos.Parametros(), servicos.FuncoesAcesso(), *servicos.FuncoesFinanceiro(),
                                      impressora, [&context] { return efetuarLoginDoPrograma(context); },
                                      [&context] { return context.app().oConn().connected(); }, {}, {}, {}, {}})
    {
        setSaida(std::make_unique<TSaidaPagina>(
            *this, TDependenciasSaida{context.app().SegSistema(), context.app().NomeSistema(), context.dbFuncoesFIB(),
                                      context.funcoes(), servicos.Parametros(), *servicos.FuncoesFinanceiro(),
                                      *servicos.FuncoesFaturamento(), *servicos.FuncoesCaixa(),
                                      servicos.FuncoesAcesso(), servicos.FuncoesVORAN(), {}, {}}));
    }
};

}  // namespace

std::unique_ptr<QWidget> criarJanelaTerminal(TProgramContext& context, TServicosPrograma& servicos)
{
    return std::make_unique<TJanelaTerminal>(context, servicos);
}
