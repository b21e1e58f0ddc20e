#include "backoffice/cadastro_ambiente.h"

#include "backoffice/cadastro_mensagens.h"
#include "backoffice/movto_programa.h"
#include "core/program_context.h"
#include "core/un_falha_banco.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"
#include "services/cash_prompts.h"
#include "services/servicos_programa.h"

#include <exception>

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

bool validarFuncaoTela(TQVFSecSistema& seguranca, const QString& tela, const QString& funcao)
{
    bool permitido = false;
    try {
        permitido = seguranca.permiteFuncao(tela, funcao);
    } catch (const std::exception& erro) {
        // A right that cannot be read is no right; the user learns why (a lost connection is
        // attached again here), not that the profile lacks it.
        TFuncoes::msgErroOK(qv::textoFalha(erro));
        return false;
    }
    if (!permitido) TFuncoes::msgAvisoOK(comSuporte(MsgCadastro::kSemPermissaoFuncao));
    return permitido;
}
