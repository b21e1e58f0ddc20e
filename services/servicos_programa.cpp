#include "services/servicos_programa.h"

#include "core/program_context.h"

TServicosPrograma::TServicosPrograma(TProgramContext& context)
{
    TDBFuncoesFIB& db = context.dbFuncoesFIB();
    const TFuncoes& funcoes = context.funcoes();
    FParametros = std::make_unique<TParametros>(db, funcoes);
    FFuncoesAcesso = std::make_unique<TFuncoesAcesso>(db, funcoes);
    FFuncoesVORAN = std::make_unique<TQVP_FuncoesVORAN>(db, funcoes, *FParametros, *FFuncoesAcesso);
    if (context.app().ehProgramaComJanelas()) FFuncoesFaturamento = std::make_unique<TFuncoesFaturamento>(db);
}
