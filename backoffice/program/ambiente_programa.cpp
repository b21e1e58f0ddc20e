/*
 * Wires a program's services into the environment its back-office screens work with, and builds
 * what one opening of the movement window needs. The two lean on each other: the environment's
 * lancarAcessoCaixa creates a TMovtoPrograma, whose constructor asks for an environment of its
 * own. That inner environment only stores its callbacks, so nothing repeats until a screen calls
 * one.
 */
#include "backoffice/program/ambiente_programa.h"

#include "backoffice/parking/fm_pesq_CONTRATO.h"
#include "core/program_context.h"
#include "core/un_QVFSegSistema.h"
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
    // Without prompts novaAnotacaoCaixa is left as the environment made it.
    if (TCaixaPrompts* prompts = servicos.Prompts())
        ambiente.novaAnotacaoCaixa = [prompts](const QString& codCaixa) { return prompts->novaAnotacao(codCaixa); };
    // TMovtoPrograma dereferences these three services, so the callback is given only when all
    // three exist.
    if (servicos.FuncoesFinanceiro() && servicos.FuncoesFaturamento() && servicos.FuncoesCaixa()) {
        // context and servicos are held by reference and must outlive the environment and its
        // copies.
        ambiente.lancarAcessoCaixa = [&context, &servicos, impressora](const QString& codCaixa) {
            TMovtoPrograma movto(context, servicos, impressora);
            fm_cad_voran_movto::Novo(movto.ambiente, movto.dependencias(), codCaixa);
            return true;
        };
    }
    return ambiente;
}

// m_manual takes m_baixa, so m_baixa has to stay declared before it.
TMovtoPrograma::TMovtoPrograma(TProgramContext& context, TServicosPrograma& servicos, qv::escpos::Impressora* impressora)
    : ambiente(ambienteDoPrograma(context, servicos)),
      m_baixa(context.dbFuncoesFIB(), servicos.Parametros(), *servicos.FuncoesFinanceiro(), *servicos.FuncoesFaturamento(),
              *servicos.FuncoesCaixa(), servicos.FuncoesAcesso(), servicos.FuncoesVORAN()),
      m_manual(context.dbFuncoesFIB(), *servicos.FuncoesFinanceiro(), servicos.FuncoesAcesso(), servicos.FuncoesVORAN(),
               m_baixa,
               [&seg = context.app().SegSistema()](const QString& tela, const QString& funcao) {
                   return seg.permiteFuncao(tela, funcao);
               },
               context.app().SegSistema().UsuarioID()),
      m_consulta(context.dbFuncoesFIB())
{
    ambiente.impressora = impressora;
}

// The callbacks hold this object, so it must outlive what is returned.
TDependenciasMovto TMovtoPrograma::dependencias()
{
    return {m_manual, [this] { return m_consulta.formasPagamento(); }, {},
            [this] { return fm_pesq_CONTRATO::pesquisar(ambiente); }, {}};
}
