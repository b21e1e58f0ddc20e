#include "backoffice/program/ambiente_programa.h"

#include "backoffice/program/movto_programa.h"
#include "core/program_context.h"
#include "core/un_funcoes.h"
#include "services/cash_prompts.h"
#include "services/servicos_programa.h"

TAmbienteCadastro ambienteDoPrograma(TProgramContext& context, TServicosPrograma& servicos,
                                     TACSSMARTCARD* leitor, qv::escpos::Impressora* impressora)
{
    TFuncoes& funcoes = context.funcoes();
    TAmbienteCadastro ambiente{context.dbFuncoesFIB(),
                               context.app().SegSistema(),
                               context.app().NomeSistema(),
                               [&funcoes] { return funcoes.getIDUsuarioLogado(); },
                               &servicos.Parametros(),
                               &servicos.FuncoesAcesso(),
                               leitor,
                               servicos.FuncoesFinanceiro()};
    if (TCaixaPrompts* prompts = servicos.Prompts())
        ambiente.novaAnotacaoCaixa = [prompts](const QString& codCaixa) { return prompts->novaAnotacao(codCaixa); };
    if (servicos.FuncoesFinanceiro() && servicos.FuncoesFaturamento() && servicos.FuncoesCaixa()) {
        ambiente.lancarAcessoCaixa = [&context, &servicos, impressora](const QString& codCaixa) {
            TMovtoPrograma movto(context, servicos, impressora);
            fm_cad_voran_movto::Novo(movto.ambiente, movto.dependencias(), codCaixa);
            return true;
        };
    }
    return ambiente;
}
