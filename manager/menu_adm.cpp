/*
 * Holds the administration menu as a constant table and the small functions that its rows start. A
 * chosen row's launcher receives the shared TContextoMenuAdm, from which it takes the environment,
 * the functions object and the main window as its screen needs them. Screens whose own function
 * already accepts the context stand in the table directly, while the others go through a wrapper
 * or the relatorio template. The table keeps plain function pointers and string literals, so
 * nothing is created until an entry is chosen.
 */
#include "manager/menu_adm.h"

#include "backoffice/cash/fm_CaixaGeral.h"
#include "backoffice/cash/fm_cons_plano_contas.h"
#include "backoffice/parking/fm_cad_ACSSMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_BLOQUEIO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/people/fm_cad_empresa.h"
#include "backoffice/people/fm_cad_entidade.h"
#include "backoffice/people/fm_cad_usuario.h"
#include "backoffice/people/fm_pesq_entidade.h"
#include "backoffice/reports/fm_relFINFechamentoCaixa.h"
#include "backoffice/reports/fm_relVORANFaturamentoMes.h"
#include "backoffice/reports/fm_relVORANMovtoPeriodo.h"
#include "core/App.h"
#include "core/un_funcoes.h"
#include "manager/fm_cad_VORAN_TABELAPRECO.h"
#include "manager/fm_cad_generico.h"
#include "manager/fm_cad_perfilusuario.h"
#include "manager/fm_qvp_cad_equipamento.h"
#include "manager/fm_relFINLancamentos.h"
#include "manager/fm_relPagantesDoPeriodo.h"
#include "manager/fm_relVORANEstatisticaAcesso.h"
#include "manager/fm_relVORANFaturamentoDia.h"
#include "manager/fm_rel_credenciado.h"
#include "terminal/fm_sobre.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include <array>

namespace qv::adm {

namespace {

using M = TMembroGenerico;

// close() sends the window a close event, which the window may refuse; ending the application
// directly would skip that chance.
void sair(TContextoMenuAdm& c) { c.janela.close(); }
// The address is asked for each time the entry is chosen, not when the menu is built.
void suporte(TContextoMenuAdm& c) { QDesktopServices::openUrl(QUrl(getURLSuporte(c.funcoes))); }
void sobre(TContextoMenuAdm& c) { fm_sobre::execute(&c.janela); }
// Wrappers such as this one exist because the screens take different arguments, while a table row
// needs a function that takes only the context.
void caixaGeral(TContextoMenuAdm& c) { fm_CaixaGeral::execute(c.ambiente, c.funcoes, &c.janela); }
void pessoa(TContextoMenuAdm& c) { fm_cad_entidade::execute(c.ambiente); }
void pesquisaPessoa(TContextoMenuAdm& c) { fm_pesq_entidade::pesquisar(c.ambiente); }
void bloqueio(TContextoMenuAdm& c) { fm_cad_VORAN_BLOQUEIO::execute(c.ambiente); }
void cartao(TContextoMenuAdm& c) { fm_cad_ACSSMARTCARD::execute(c.ambiente); }
void mensalista(TContextoMenuAdm& c) { fm_cad_VORAN_CONTRATO::execute(c.ambiente); }
void usuario(TContextoMenuAdm& c) { fm_cad_usuario::execute(c.ambiente); }
// Opens the current company for editing, with no search first. The id is read when the entry is
// chosen, so it follows whatever TApp holds at that moment.
void empresa(TContextoMenuAdm& c) { fm_cad_empresa::Alterar(c.ambiente, TApp::EmpresaID()); }
void planoContas(TContextoMenuAdm& c) { fm_cons_plano_contas::execute(c.ambiente); }
// This report and the next two offer a static execute of their own, so they get plain wrappers;
// the relatorio template fits only classes that are constructed with environment, identity and
// parent.
void relAcessos(TContextoMenuAdm& c) { fm_relVORANMovtoPeriodo::execute(c.ambiente, c.funcoes); }
void relFaturamentoMes(TContextoMenuAdm& c) { fm_relVORANFaturamentoMes::execute(c.ambiente, c.funcoes); }
void relDemonstrativo(TContextoMenuAdm& c) { fm_relFINFechamentoCaixa::execute(c.ambiente, c.funcoes); }

// A report window: created, shown modally and freed.
template <typename TRelatorio>
void relatorio(TContextoMenuAdm& c)
{
    // The window lives on the stack, and exec() blocks until it is closed, so it is destroyed on
    // return and must not be kept by anyone. Each row names its class as the template argument,
    // which gives that row a separate function; a new report of this shape needs only a row,
    // provided its constructor takes these three arguments.
    TRelatorio janela(c.ambiente, identidadeRelatorio(c.funcoes), &c.janela);
    janela.exec();
}

// One row per entry; a screen's launcher goes in its row.
constexpr std::array kMenu{
    TItemMenuAdm{"Pessoa > Cadastro", pessoa},
    TItemMenuAdm{"Pessoa > Pesquisa", pesquisaPessoa},
    TItemMenuAdm{"Pessoa > Outros > Tipo Estado civil", lancarGenerico<M::EstadoCivil>, true},
    TItemMenuAdm{"Pessoa > Outros > Tipo de CNH", lancarGenerico<M::TipoCNH>, true},
    TItemMenuAdm{"Pessoa > Outros > Tipo de contato", lancarGenerico<M::TipoContatoEntidade>, true},
    TItemMenuAdm{"Pessoa > Outros > Tipo de e-mail", lancarGenerico<M::TipoEmail>, true},
    TItemMenuAdm{"Pessoa > Outros > Tipo de endereço", lancarGenerico<M::TipoEndereco>, true},
    TItemMenuAdm{"Pessoa > Outros > Tipo de histórico", lancarGenerico<M::TipoHistorico>, true},
    TItemMenuAdm{"Pessoa > Outros > Tipo de telefone", lancarGenerico<M::TipoTelefone>, true},
    TItemMenuAdm{"Faturamento > Cadastro > Produto", lancarGenerico<M::Produto>},
    TItemMenuAdm{"Financeiro > Cadastro > Plano de conta", planoContas},
    TItemMenuAdm{"Financeiro > Caixa geral", caixaGeral},
    TItemMenuAdm{"Estacionamento > Cadastro > Bloqueio de veículo", bloqueio},
    TItemMenuAdm{"Estacionamento > Cadastro > Cartão de acesso", cartao},
    TItemMenuAdm{"Estacionamento > Cadastro > Credenciado/Mensalista", mensalista},
    TItemMenuAdm{"Estacionamento > Cadastro > Tabelas de preço", executarCadastroTabelaPreco},
    TItemMenuAdm{"Relatório > Estacionamento > Acesso > Acessos por período", relAcessos},
    TItemMenuAdm{"Relatório > Estacionamento > Acesso > Estatísca de acesso", relatorio<Tfrm_relVORANEstatisticaAcesso>},
    TItemMenuAdm{"Relatório > Estacionamento > Credenciado/Mensalista", relatorio<Tfrm_rel_credenciado>},
    TItemMenuAdm{"Relatório > Faturamento > Faturamento por dia", relatorio<Tfrm_relVORANFaturamentoDia>},
    TItemMenuAdm{"Relatório > Faturamento > Faturamento por mês", relFaturamentoMes},
    TItemMenuAdm{"Relatório > Faturamento > Pagantes do Período", relatorio<Tfrm_relPagantesDoPeriodo>},
    TItemMenuAdm{"Relatório > Financeiro > Demostrativo de Movimentação", relDemonstrativo},
    TItemMenuAdm{"Relatório > Financeiro > Lançamentos", relatorio<Tfrm_relFINLancamento>},
    TItemMenuAdm{"Utilitários > Sair", sair},
    TItemMenuAdm{"Utilitários > Equipamento", fm_qvp_cad_equipamento::execute},
    TItemMenuAdm{"Utilitários > Segurança > Cadastrar usuário", usuario},
    TItemMenuAdm{"Utilitários > Segurança > Cadastrar perfil", executarCadastroPerfil},
    TItemMenuAdm{"Utilitários > Outros > Empresa", empresa},
    TItemMenuAdm{"Utilitários > Outros > Genéricos > Cor de veículo", lancarGenerico<M::Cor>},
    TItemMenuAdm{"Utilitários > Outros > Genéricos > Marca de veículo", lancarGenerico<M::Marca>},
    TItemMenuAdm{"Ajuda > Suporte", suporte},
    TItemMenuAdm{"Ajuda > Sobre", sobre, false, "Exibi informações sobre o sistema Quadrivo"},
};

}  // namespace

// The span points into the constant table, which lasts for the whole program, so callers may keep
// it. Its length follows the number of rows, and adding one needs no count to be changed.
std::span<const TItemMenuAdm> itensMenuAdm() { return kMenu; }

// The third argument is the address used when the configuration has no entry of its own.
QString getURLSuporte(const TFuncoes& funcoes)
{
    return funcoes.getINIParam(QStringLiteral("SUPORTE"), QStringLiteral("URL"),
                               QStringLiteral("https://www.rq57.com.br/suporte"));
}

}  // namespace qv::adm
