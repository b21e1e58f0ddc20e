/*
 * Gathers the settlement services, the payment-method query and the environment for one opening of
 * the movement window, and hands them out through dependencias().
 */
#include "backoffice/program/movto_programa.h"

#include "backoffice/parking/fm_pesq_CONTRATO.h"
#include "core/program_context.h"
#include "core/un_QVFSegSistema.h"
#include "services/servicos_programa.h"

// The three services written with an asterisk are dereferenced at once, so the caller makes sure
// beforehand that they exist.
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

// The result refers to m_manual and its callbacks capture this, so the object has to live as long
// as the window uses them.
TDependenciasMovto TMovtoPrograma::dependencias()
{
    return {m_manual, [this] { return m_consulta.formasPagamento(); }, {},
            [this] { return fm_pesq_CONTRATO::pesquisar(ambiente); }, {}};
}
