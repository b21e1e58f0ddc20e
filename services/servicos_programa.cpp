#include "services/servicos_programa.h"

#include "core/program_context.h"
#include "core/un_QVFSegSistema.h"

TServicosPrograma::TServicosPrograma(TProgramContext& context, TCaixaPrompts* prompts) : FPrompts(prompts)
{
    TDBFuncoesFIB& db = context.dbFuncoesFIB();
    const TFuncoes& funcoes = context.funcoes();
    FParametros = std::make_unique<TParametros>(db, funcoes);
    FFuncoesAcesso = std::make_unique<TFuncoesAcesso>(db, funcoes);
    FFuncoesVORAN = std::make_unique<TQVP_FuncoesVORAN>(db, funcoes, *FParametros, *FFuncoesAcesso);
    if (!context.app().ehProgramaComJanelas()) return;
    FFuncoesFaturamento = std::make_unique<TFuncoesFaturamento>(db);
    if (!prompts) return;
    TApp& app = context.app();
    FFuncoesFinanceiro = std::make_unique<TFuncoesFinanceiro>(db, *FParametros, *prompts,
                                                              [&app] { return app.SegSistema().UsuarioID(); });
    FFuncoesCaixa = std::make_unique<TFuncoesCaixa>(db, *FParametros, *prompts);
}
