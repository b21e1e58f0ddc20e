/*
 * Holds the security catalogue as constant tables (systems, screens, function groups and
 * functions) and registers whatever the database lacks through TQVFSecSistema. The entry point
 * that takes a database first tries to read the stored codes into a TCatalogoGravado, and
 * registrar then skips what is found there. Without that snapshot every entry goes to the
 * registration call. registrar fixes the order: systems, administration screens, groups,
 * administration functions, then the terminal's screens and functions. The terminal's list is
 * derived from the administration one by following kOrdemCaixa.
 */
#include "schema/un_catalogo_seguranca.h"

#include "core/un_QVFSegSistema.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <variant>
#include <vector>

namespace {

// Filled by position in kSistemas. Here the name comes before the code, while the screen and group
// records have the code first; both are const char*, so a swapped pair would compile.
struct TSistemaCatalogo {
    std::int64_t id;
    const char* nome;
    const char* sigla;
};

// One screen of one program. The same code may appear once for each system, as FRM_CAD_PESSOA
// does, and each of these rows is registered as a screen of its own.
struct TTelaCatalogo {
    // Must equal the id of a kSistemas row. kTelas writes it as a literal 1 or 2, so changing
    // kSistemaCaixa or kSistemaADM means changing those rows as well.
    std::int64_t sistema;
    const char* sigla;
    const char* nome;
};

// Carries no system: a group is registered once and serves the functions of both programs.
struct TGrupoCatalogo {
    const char* sigla;
    const char* nome;
};

// Refers to its screen and group by code. The compiler does not check these texts against kTelas
// and kGrupos, so a code renamed there has to be renamed here too.
struct TFuncaoCatalogo {
    const char* tela;
    const char* grupo;
    // Its last word, after the final underscore, also decides the function's name through
    // nomeFuncao.
    const char* sigla;
    const char* descricao;
};

constexpr std::int64_t kSistemaCaixa = 1;
constexpr std::int64_t kSistemaADM = 2;

// The size is deduced here, so a new row needs no count. The tables below state theirs: one row
// too many does not compile, but a count larger than the rows leaves entries with null pointers
// that the loops would still visit.
constexpr std::array kSistemas{
    TSistemaCatalogo{kSistemaCaixa, "Quadrivo - Caixa", "QUADRIVO_E_CAIXA"},
    TSistemaCatalogo{kSistemaADM, "Quadrivo - ADM", "QUADRIVO_E_ADM"},
};

// Screens of the administration program first, then those of the terminal; on a new
// database they draw their IDs in this order.
constexpr std::array<TTelaCatalogo, 36> kTelas{{
    {2, "FRM_CAD_PESSOA", "Cadastro de Pessoa"},
    {2, "FRM_CAD_SEGPERFIL", "Cadastro de Perfil"},
    {2, "FRM_CAD_SEGUSUARIO", "Cadastro de Usuário"},
    {2, "FRM_CAIXA_OPERADOR", "Caixa do Operador"},
    {2, "FRM_CAIXA_GERAL", "Caixa do Geral"},
    {2, "FRM_CAD_VORANCREDENCIADO", "Cadastro de Credenciado"},
    {2, "FRM_CAD_FINPLANOCONTA", "Cadastro de Plano de Contas"},
    {2, "FRM_CAD_VORANBLOQUEIOVEICULO", "Cadastro de Bloqueio de Veículo"},
    {2, "FRM_CAD_VORAN_TABPRECO", "Cadastro de Tabela de Preço"},
    {2, "FRM_CAD_ACS_CARTAO", "Cadastro de Cartão de Acesso"},
    {2, "FRM_CAD_GEN_MARCA", "Cadastro de Marca de Veículo"},
    {2, "FRM_CAD_GEN_MODELO", "Cadastro de Modelo de Veículo"},
    {2, "FRM_CAD_GEN_COR", "Cadastro de Cor de Veículo"},
    {2, "FRM_CAD_EMPRESA", "Cadastro de Empresa"},
    {2, "FRM_CAD_VORAN_MOVTO", "Cadastro de Movimento de Acesso"},
    {2, "FRM_CAD_PRODUTO", "Cadastro de Produto"},
    {2, "FRM_CAD_FIN_FORMA_PGTO", "Cadastro de Forma de Pagamento"},
    {2, "FRM_CAD_EQUIPAMENTO", "Cadastro de Equipamento"},
    {2, "FRM_REL_FATPORDIA", "Rel. Faturamento por Dia"},
    {2, "FRM_REL_FATPORMES", "Rel. Faturamento por Mês"},
    {2, "FRM_REL_ACESSO", "Rel. Acessos"},
    {2, "FRM_REL_CREDENCIADO", "Rel. Credenciado/Mensalista"},
    {2, "FRM_REL_ESTATISTICAACESSO", "Rel. Estatisca de Acesso"},
    {2, "FRM_REL_CAIXAPORDIA", "Rel. Caixa pr Dia"},
    {2, "FRM_REL_FINLANCAMENTO", "Rel. Lançamentos Financeiros"},
    {1, "FRM_CAD_PESSOA", "Cadastro de Pessoa"},
    {1, "FRM_CAIXA_OPERADOR", "Caixa do operador"},
    {1, "FRM_CAIXA_GERAL", "Caixa do geral"},
    {1, "FRM_CAD_ACS_CARTAO", "Cadastro de Cartão de Acesso"},
    {1, "FRM_DADOS_CLIENTE", "Dados Cliente"},
    {1, "FRM_CAD_VORANCREDENCIADO", "Cadastro de Credenciado"},
    {1, "FRM_CAD_FINLANCAMENTO", "Cadastro de Lançamento Financeiro"},
    {1, "FRM_CAD_VORAN_MOVTO", "Cadastro de Movimento de Acesso"},
    {1, "FRM_CMD_CAIXA", "Funcões de Caixa"},
    {1, "FRM_CAD_VORANBLOQUEIOVEICULO", "Cadastro de Bloqueio de Veículo"},
    {1, "FRM_CAD_FATURAMENTO", "Faturamento"},
}};

// The codes are what matter for matching; many groups share the name "Geral". All of them are
// written before any function of either program, so the terminal's groups, such as GR_CMD_CAIXA,
// stand in this table too.
constexpr std::array<TGrupoCatalogo, 40> kGrupos{{
    {"GR_PESSOA_GERAL", "Geral"},
    {"GR_PESSOA_ENDERECO", "Endereço"},
    {"GR_PESSOA_EMAIL", "E-Mail"},
    {"GR_PESSOA_TELEFONE", "Telefone"},
    {"GR_PESSOA_ANOTACAO", "Anotação"},
    {"GR_PESSOA_CONTATO", "Pessoa Contato"},
    {"GR_SEGUSUARIO_GERAL", "Geral"},
    {"GR_SEGPERFIL_GERAL", "Geral"},
    {"GR_CAIXA_OPERADOR_GERAL", "Geral"},
    {"GR_CAIXA_OPERADOR_ANOTACAO", "Anotação"},
    {"GR_CAIXA_GERAL_GERAL", "Geral"},
    {"GR_VORAN_CREDENCIADO_GERAL", "Geral"},
    {"GR_VORAN_CREDENCIADO_VEICULO", "Veículo"},
    {"GR_VORAN_CREDENCIADO_CARTAO", "Cartão"},
    {"GR_FIN_LANCAMENTO_GERAL", "Geral"},
    {"GR_FIN_LANCAMENTO_RATEIO", "Rateio"},
    {"GR_FIN_LANCAMENTO_BAIXA", "Baixa"},
    {"GR_FIN_PLANOCONTA_GERAL", "Geral"},
    {"GR_FIN_VORANBLOQUEIOVEICULO_GERAL", "Geral"},
    {"GR_FIN_VORANTABPRECO_GERAL", "Geral"},
    {"GR_CMD_CAIXA", "Geral"},
    {"GR_FIN_VORANMOVTO_GERAL", "Geral"},
    {"GR_DADOS_CLIENTE", "Geral"},
    {"GR_FATURAMENTO_GERAL", "Geral"},
    {"GR_PRODUTO", "Geral"},
    {"GR_FIN_FORMA_PGTO", "Geral"},
    {"GR_FIN_VORANTABPRECO_FAIXA", "Faixa de Horário"},
    {"GR_EMPRESA_GERAL", "Geral"},
    {"GR_GEN_MARCA_GERAL", "Geral"},
    {"GR_GEN_MODELO_GERAL", "Geral"},
    {"GR_GEN_COR_GERAL", "Geral"},
    {"GR_ACS_CARTAO_GERAL", "Geral"},
    {"GR_EQUIPAMENTO_GERAL", "Geral"},
    {"GR_REL_FATPORDIA_GERAL", "Geral"},
    {"GR_REL_FATPORMES_GERAL", "Geral"},
    {"GR_REL_ACESSO_GERAL", "Geral"},
    {"GR_REL_CREDENCIADO_GERAL", "Geral"},
    {"GR_REL_ESTATISCAACESSO_GERAL", "Geral"},
    {"GR_REL_CAIXAPORDIA_GERAL", "Geral"},
    {"GR_REL_FINLANCAMENTO_GERAL", "Geral"},
}};

// The person screen's telephone and e-mail frames test the same "FN_CAD_PES_MAIL_" codes,
// registered once in the telephone group; the e-mail group keeps no function.
constexpr std::array<TFuncaoCatalogo, 122> kFuncoesADM{{
    {"FRM_CAD_PESSOA", "GR_PESSOA_GERAL", "FN_CAD_PESSOA_NOVO", "Permite cadastrar pessoas."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_GERAL", "FN_CAD_PESSOA_ALTERAR", "Permite alterar o cadastro de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_GERAL", "FN_CAD_PESSOA_EXCLUIR", "Permite excluir o cadastro de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_GERAL", "FN_CAD_PESSOA_VISUALIZAR", "Permite visualizar o cadastro de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_GERAL", "FN_CAD_PESSOA_PESQUISAR", "Permite pesquisar o cadastro de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_ENDERECO", "FN_CAD_PES_END_NOVO", "Permite cadastrar endereço para uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_ENDERECO", "FN_CAD_PES_END_ALTERAR", "Permite alterar o endereço de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_ENDERECO", "FN_CAD_PES_END_EXCLUIR", "Permite excluir o endereço de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_ENDERECO", "FN_CAD_PES_END_VISUALIZAR", "Permite visualizar o endereço de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_TELEFONE", "FN_CAD_PES_MAIL_NOVO", "Permite cadastrar telefone para uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_TELEFONE", "FN_CAD_PES_MAIL_ALTERAR", "Permite alterar o telefone de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_TELEFONE", "FN_CAD_PES_MAIL_EXCLUIR", "Permite excluir o telefone de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_TELEFONE", "FN_CAD_PES_MAIL_VISUALIZAR", "Permite visualizar o telefone de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_ANOTACAO", "FN_CAD_PES_ANOTACAO_NOVO", "Permite cadastrar anotações para uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_ANOTACAO", "FN_CAD_PES_ANOTACAO_ALTERAR", "Permite alterar o anotações de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_ANOTACAO", "FN_CAD_PES_ANOTACAO_EXCLUIR", "Permite excluir o anotações de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_ANOTACAO", "FN_CAD_PES_ANOTACAO_VISUALIZAR", "Permite visualizar o anotações de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_CONTATO", "FN_CAD_PES_CONTATO_NOVO", "Permite cadastrar contato para uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_CONTATO", "FN_CAD_PES_CONTATO_ALTERAR", "Permite alterar o contato de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_CONTATO", "FN_CAD_PES_CONTATO_EXCLUIR", "Permite excluir o contato de uma pessoa."},
    {"FRM_CAD_PESSOA", "GR_PESSOA_CONTATO", "FN_CAD_PES_CONTATO_VISUALIZAR", "Permite visualizar o contato de uma pessoa."},
    {"FRM_CAIXA_OPERADOR", "GR_CAIXA_OPERADOR_GERAL", "FN_CAIXA_OPERADOR_ABRIR", "Permite abrir caixa para o operador."},
    {"FRM_CAIXA_OPERADOR", "GR_CAIXA_OPERADOR_GERAL", "FN_CAIXA_OPERADOR_FECHAR", "Permite fechar o caixa do operador."},
    {"FRM_CAIXA_OPERADOR", "GR_CAIXA_OPERADOR_ANOTACAO", "FN_CAIXA_OPERADOR_ANOTACAO_NOVO", "Permite incluir uma anotação no caixa do operador."},
    {"FRM_CAIXA_OPERADOR", "GR_CAIXA_OPERADOR_ANOTACAO", "FN_CAIXA_OPERADOR_ANOTACAO_ALTERAR", "Permite alterar uma anotação do caixa do operador."},
    {"FRM_CAIXA_OPERADOR", "GR_CAIXA_OPERADOR_ANOTACAO", "FN_CAIXA_OPERADOR_ANOTACAO_EXCLUIR", "Permite excluir uma anotação do caixa do operador"},
    {"FRM_CAIXA_OPERADOR", "GR_CAIXA_OPERADOR_ANOTACAO", "FN_CAIXA_OPERADOR_ANOTACAO_VISUALIZAR", "Permite visualizar anotação do caixa do operador."},
    {"FRM_CAIXA_GERAL", "GR_CAIXA_GERAL_GERAL", "FN_CAIXA_GERAL_ABRIR", "Habilita a abertura manual de caixa geral com data retroativa."},
    {"FRM_CAIXA_GERAL", "GR_CAIXA_GERAL_GERAL", "FN_CAIXA_GERAL_FECHAR", "Permite fehcar o caixa geral."},
    {"FRM_CAIXA_GERAL", "GR_CAIXA_GERAL_GERAL", "FN_CAIXA_GERAL_PESQUISAR", "Permite pesquisar os caixas gerais."},
    {"FRM_CAIXA_GERAL", "GR_CAIXA_GERAL_GERAL", "FN_CAIXA_GERAL_VISUALIZAR", "Permite visualizar o caixa geral."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_GERAL", "FN_CAD_VORANCREDENCIADO_NOVO", "Permite cadastrar credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_GERAL", "FN_CAD_VORANCREDENCIADO_ALTERAR", "Permite alterar o cadastro de um credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_GERAL", "FN_CAD_VORANCREDENCIADO_EXCLUIR", "Permite excluir o cadastro de um credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_GERAL", "FN_CAD_VORANCREDENCIADO_VISUALIZAR", "Permite visualizar o cadastro de um credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_GERAL", "FN_CAD_VORANCREDENCIADO_PESQUISAR", "Permite pesquisar o cadastro de um credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_CARTAO", "FN_CAD_VORANCREDENCIADO_CARTAO_NOVO", "Permite cadastrar um cartão para o credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_CARTAO", "FN_CAD_VORANCREDENCIADO_CARTAO_ALTERAR", "Permite alterar um cartão do credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_CARTAO", "FN_CAD_VORANCREDENCIADO_CARTAO_EXCLUIR", "Permite excluir um cartão do credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_CARTAO", "FN_CAD_VORANCREDENCIADO_CARTAO_VISUALIZAR", "Permite visualizar cartão do credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_VEICULO", "FN_CAD_VORANCREDENCIADO_VEICULO_NOVO", "Permite cadastrar um veículo para o credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_VEICULO", "FN_CAD_VORANCREDENCIADO_VEICULO_ALTERAR", "Permite alterar um veículo do credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_VEICULO", "FN_CAD_VORANCREDENCIADO_VEICULO_EXCLUIR", "Permite excluir um veículo do credenciado."},
    {"FRM_CAD_VORANCREDENCIADO", "GR_VORAN_CREDENCIADO_VEICULO", "FN_CAD_VORANCREDENCIADO_VEICULO_VISUALIZAR", "Permite visualizar veículo do credenciado."},
    {"FRM_CAD_SEGPERFIL", "GR_SEGPERFIL_GERAL", "FN_CAD_SEGPERFIL_NOVO", "Permite cadastrar perfil de usuário."},
    {"FRM_CAD_SEGPERFIL", "GR_SEGPERFIL_GERAL", "FN_CAD_SEGPERFIL_ALTERAR", "Permite alterar o cadastro de uma perfil de usuário."},
    {"FRM_CAD_SEGPERFIL", "GR_SEGPERFIL_GERAL", "FN_CAD_SEGPERFIL_EXCLUIR", "Permite excluir o cadastro de uma perfil de usuário."},
    {"FRM_CAD_SEGPERFIL", "GR_SEGPERFIL_GERAL", "FN_CAD_SEGPERFIL_VISUALIZAR", "Permite visualizar o cadastro de uma perfil de usuário."},
    {"FRM_CAD_SEGPERFIL", "GR_SEGPERFIL_GERAL", "FN_CAD_SEGPERFIL_PESQUISAR", "Permite pesquisar o cadastro de uma perfil de usuário."},
    {"FRM_CAD_SEGUSUARIO", "GR_SEGUSUARIO_GERAL", "FN_CAD_SEGUSUARIO_NOVO", "Permite cadastrar um usuário."},
    {"FRM_CAD_SEGUSUARIO", "GR_SEGUSUARIO_GERAL", "FN_CAD_SEGUSUARIO_ALTERAR", "Permite alterar o cadastro de um usuário."},
    {"FRM_CAD_SEGUSUARIO", "GR_SEGUSUARIO_GERAL", "FN_CAD_SEGUSUARIO_EXCLUIR", "Permite excluir o cadastro de um usuário."},
    {"FRM_CAD_SEGUSUARIO", "GR_SEGUSUARIO_GERAL", "FN_CAD_SEGUSUARIO_VISUALIZAR", "Permite visualizar o cadastro um usuário."},
    {"FRM_CAD_SEGUSUARIO", "GR_SEGUSUARIO_GERAL", "FN_CAD_SEGUSUARIO_PESQUISAR", "Permite pesquisar o cadastro de um usuário."},
    {"FRM_REL_FATPORDIA", "GR_REL_FATPORDIA_GERAL", "FN_REL_FATPORDIA_VISUALIZAR", "Permire acesso ao relatório de faturamento por dia."},
    {"FRM_REL_FATPORMES", "GR_REL_FATPORMES_GERAL", "FN_REL_FATPORMES_VISUALIZAR", "Permire acesso ao relatório de faturamento por mês."},
    {"FRM_REL_ACESSO", "GR_REL_ACESSO_GERAL", "FN_FRM_REL_ACESSO_VISUALIZAR", "Permire acesso ao relatório de acesso."},
    {"FRM_REL_CREDENCIADO", "GR_REL_CREDENCIADO_GERAL", "FN_REL_CREDENCIADO_VISUALIZAR", "Permire acesso ao relatório de credenciado/mensalista."},
    {"FRM_REL_FINLANCAMENTO", "GR_REL_FINLANCAMENTO_GERAL", "FN_REL_FRM_REL_FINLANCAMENTO_VISUALIZAR", "Permire acesso ao relatório de lançamentos por período."},
    {"FRM_REL_ESTATISTICAACESSO", "GR_REL_ESTATISCAACESSO_GERAL", "FN_REL_ESTATISTICAACESSO_VISUALIZAR", "Permire acesso ao relatório de estatistica de acesso."},
    {"FRM_REL_CAIXAPORDIA", "GR_REL_CAIXAPORDIA_GERAL", "FN_REL_CAIXAPORDIA_VISUALIZAR", "Permire acesso ao relatório de fechamento de caixa por dia."},
    {"FRM_CAD_FINPLANOCONTA", "GR_FIN_PLANOCONTA_GERAL", "FN_CAD_FINPLANOCONTA_NOVO", "Permite cadastrar um plano de conta."},
    {"FRM_CAD_FINPLANOCONTA", "GR_FIN_PLANOCONTA_GERAL", "FN_CAD_FINPLANOCONTA_ALTERAR", "Permite alterar um cadastro de plano de conta."},
    {"FRM_CAD_FINPLANOCONTA", "GR_FIN_PLANOCONTA_GERAL", "FN_CAD_FINPLANOCONTA_EXCLUIR", "Permite excluir um cadastro de plano de conta."},
    {"FRM_CAD_FINPLANOCONTA", "GR_FIN_PLANOCONTA_GERAL", "FN_CAD_FINPLANOCONTA_VISUALIZAR", "Permite visualizar o cadastro de plano de conta."},
    {"FRM_CAD_FINPLANOCONTA", "GR_FIN_PLANOCONTA_GERAL", "FN_CAD_FINPLANOCONTA_PESQUISAR", "Permite pesquisar o plano de contas."},
    {"FRM_CAD_VORANBLOQUEIOVEICULO", "GR_FIN_VORANBLOQUEIOVEICULO_GERAL", "FN_CAD_VORANBLOQUEIOVEICULO_NOVO", "Permite cadastrar um bloqueio de vericulo."},
    {"FRM_CAD_VORANBLOQUEIOVEICULO", "GR_FIN_VORANBLOQUEIOVEICULO_GERAL", "FN_CAD_VORANBLOQUEIOVEICULO_ALTERAR", "Permite alterar um bloqueio de veículo."},
    {"FRM_CAD_VORANBLOQUEIOVEICULO", "GR_FIN_VORANBLOQUEIOVEICULO_GERAL", "FN_CAD_VORANBLOQUEIOVEICULO_EXCLUIR", "Permite excluir um bloqueio de veículo."},
    {"FRM_CAD_VORANBLOQUEIOVEICULO", "GR_FIN_VORANBLOQUEIOVEICULO_GERAL", "FN_CAD_VORANBLOQUEIOVEICULO_VISUALIZAR", "Permite visualizar um bloqueio de veículo."},
    {"FRM_CAD_VORANBLOQUEIOVEICULO", "GR_FIN_VORANBLOQUEIOVEICULO_GERAL", "FN_CAD_VORANBLOQUEIOVEICULO_PESQUISAR", "Permite pesquisar veículos bloqueados."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_GERAL", "FN_CAD_VORAN_TABPRECO_NOVO", "Permite cadastrar tabela de preço."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_GERAL", "FN_CAD_VORAN_TABPRECO_ALTERAR", "Permite alterar o cadastro de uma tabela de preço."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_GERAL", "FN_CAD_VORAN_TABPRECO_EXCLUIR", "Permite excluir o cadastro de uma tabela de preço."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_GERAL", "FN_CAD_VORAN_TABPRECO_VISUALIZAR", "Permite visualizar o cadastro de uma tabela de preço."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_GERAL", "FN_CAD_VORAN_TABPRECO_PESQUISAR", "Permite pesquisar o cadastro de uma tabela de preço."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_FAIXA", "FN_CAD_VORAN_TABPRECO_FAIXA_NOVO", "Permite cadastrar faixa de horário para uma tabela de preço."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_FAIXA", "FN_CAD_VORAN_TABPRECO_FAIXA_ALTERAR", "Permite alterar uma faixa de horário de uma tabela de preço."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_FAIXA", "FN_CAD_VORAN_TABPRECO_FAIXA_EXCLUIR", "Permite excluir uma faixa de horário de uma tabela de preço."},
    {"FRM_CAD_VORAN_TABPRECO", "GR_FIN_VORANTABPRECO_FAIXA", "FN_CAD_VORAN_TABPRECO_FAIXA_VISUALIZAR", "Permite visualizar uma faixa horário de uma tabela de preço."},
    {"FRM_CAD_EMPRESA", "GR_EMPRESA_GERAL", "FN_CAD_EMPRESA_ALTERAR", "Permite alterar o cadastro da empresa."},
    {"FRM_CAD_EMPRESA", "GR_EMPRESA_GERAL", "FN_CAD_EMPRESA_VISUALIZAR", "Permite visualizar o cadastro da empresa."},
    {"FRM_CAD_GEN_MARCA", "GR_GEN_MARCA_GERAL", "FN_CAD_GEN_MARCA_NOVO", "Permite cadastrar uma marca de veículo."},
    {"FRM_CAD_GEN_MARCA", "GR_GEN_MARCA_GERAL", "FN_CAD_GEN_MARCA_ALTERAR", "Permite alterar o cadastro de uma marca de veículo."},
    {"FRM_CAD_GEN_MARCA", "GR_GEN_MARCA_GERAL", "FN_CAD_GEN_MARCA_EXCLUIR", "Permite excluir o cadastro de uma marca de veículo."},
    {"FRM_CAD_GEN_MARCA", "GR_GEN_MARCA_GERAL", "FN_CAD_GEN_MARCA_VISUALIZAR", "Permite visualizar o cadastro de uma marca de veículo."},
    {"FRM_CAD_GEN_MARCA", "GR_GEN_MARCA_GERAL", "FN_CAD_GEN_MARCA_PESQUISAR", "Permite pesquisar o cadastro de uma marca de veículo."},
    {"FRM_CAD_GEN_MODELO", "GR_GEN_MODELO_GERAL", "FN_CAD_GEN_MODELO_NOVO", "Permite cadastrar um modelo de veículo."},
    {"FRM_CAD_GEN_MODELO", "GR_GEN_MODELO_GERAL", "FN_CAD_GEN_MODELO_ALTERAR", "Permite alterar o cadastro de um modelo de veículo."},
    {"FRM_CAD_GEN_MODELO", "GR_GEN_MODELO_GERAL", "FN_CAD_GEN_MODELO_EXCLUIR", "Permite excluir o cadastro de um modelo de veículo."},
    {"FRM_CAD_GEN_MODELO", "GR_GEN_MODELO_GERAL", "FN_CAD_GEN_MODELO_VISUALIZAR", "Permite visualizar o cadastro de um modelo de veículo."},
    {"FRM_CAD_GEN_MODELO", "GR_GEN_MODELO_GERAL", "FN_CAD_GEN_MODELO_PESQUISAR", "Permite pesquisar o cadastro de um modelo de veículo."},
    {"FRM_CAD_GEN_COR", "GR_GEN_COR_GERAL", "FN_CAD_GEN_COR_NOVO", "Permite cadastrar um cor de veículo."},
    {"FRM_CAD_GEN_COR", "GR_GEN_COR_GERAL", "FN_CAD_GEN_COR_ALTERAR", "Permite alterar o cadastro de uma cor de veículo.."},
    {"FRM_CAD_GEN_COR", "GR_GEN_COR_GERAL", "FN_CAD_GEN_COR_EXCLUIR", "Permite excluir o cadastro de uma cor de veículo.."},
    {"FRM_CAD_GEN_COR", "GR_GEN_COR_GERAL", "FN_CAD_GEN_COR_VISUALIZAR", "Permite visualizar o cadastro de uma cor de veículo."},
    {"FRM_CAD_GEN_COR", "GR_GEN_COR_GERAL", "FN_CAD_GEN_COR_PESQUISAR", "Permite pesquisar o cadastro de uma cor de veículo.."},
    {"FRM_CAD_ACS_CARTAO", "GR_ACS_CARTAO_GERAL", "FN_CAD_ACS_CARTAO_NOVO", "Permite cadastrar um cartão de acesso."},
    {"FRM_CAD_ACS_CARTAO", "GR_ACS_CARTAO_GERAL", "FN_CAD_ACS_CARTAO_ALTERAR", "Permite alterar o cadastro de um cartão de acesso."},
    {"FRM_CAD_ACS_CARTAO", "GR_ACS_CARTAO_GERAL", "FN_CAD_ACS_CARTAO_EXCLUIR", "Permite excluir o cadastro de um cartão de acesso."},
    {"FRM_CAD_ACS_CARTAO", "GR_ACS_CARTAO_GERAL", "FN_CAD_ACS_CARTAO_VISUALIZAR", "Permite visualizar o cadastro de um cartão de acesso."},
    {"FRM_CAD_ACS_CARTAO", "GR_ACS_CARTAO_GERAL", "FN_CAD_ACS_CARTAO_PESQUISAR", "Permite pesquisar o cadastro de um cartão de acesso."},
    {"FRM_CAD_VORAN_MOVTO", "GR_FIN_VORANMOVTO_GERAL", "FN_CAD_VORAN_MOVTO_NOVO", "Permite registrar movimento de acesso do estacionamento."},
    {"FRM_CAD_VORAN_MOVTO", "GR_FIN_VORANMOVTO_GERAL", "FN_CAD_VORAN_MOVTO_ALTERAR", "Permite alterar um movimento de acesso."},
    {"FRM_CAD_VORAN_MOVTO", "GR_FIN_VORANMOVTO_GERAL", "FN_CAD_VORAN_MOVTO_EXCLUIR", "Permite excluir um movimento de acesso."},
    {"FRM_CAD_VORAN_MOVTO", "GR_FIN_VORANMOVTO_GERAL", "FN_CAD_VORAN_MOVTO_VISUALIZAR", "Permite visualizar o movimento de acesso."},
    {"FRM_CAD_VORAN_MOVTO", "GR_FIN_VORANMOVTO_GERAL", "FN_CAD_VORAN_MOVTO_PESQUISAR", "Permite pesquisar movimentos de acesso."},
    {"FRM_CAD_PRODUTO", "GR_PRODUTO", "FN_CAD_PRODUTO_NOVO", "Permite cadastrar produtos."},
    {"FRM_CAD_PRODUTO", "GR_PRODUTO", "FN_CAD_PRODUTO_ALTERAR", "Permite alterar o cadastro de um produto."},
    {"FRM_CAD_PRODUTO", "GR_PRODUTO", "FN_CAD_PRODUTO_EXCLUIR", "Permite excluir o cadastro de um produto."},
    {"FRM_CAD_PRODUTO", "GR_PRODUTO", "FN_CAD_PRODUTO_VISUALIZAR", "Permite visualizar o cadastro de um produto."},
    {"FRM_CAD_PRODUTO", "GR_PRODUTO", "FN_CAD_PRODUTO_PESQUISAR", "Permite pesquisar o cadastro de um produto."},
    {"FRM_CAD_FIN_FORMA_PGTO", "GR_FIN_FORMA_PGTO", "FN_CAD_FIN_FORMA_PGTO_NOVO", "Permite cadastrar forma de pagamento."},
    {"FRM_CAD_FIN_FORMA_PGTO", "GR_FIN_FORMA_PGTO", "FN_CAD_FIN_FORMA_PGTO_ALTERAR", "Permite alterar o cadastro de uma forma de pagamento."},
    {"FRM_CAD_FIN_FORMA_PGTO", "GR_FIN_FORMA_PGTO", "FN_CAD_FIN_FORMA_PGTO_EXCLUIR", "Permite excluir o cadastro de uma forma de pagamento."},
    {"FRM_CAD_FIN_FORMA_PGTO", "GR_FIN_FORMA_PGTO", "FN_CAD_FIN_FORMA_PGTO_VISUALIZAR", "Permite visualizar o cadastro de uma forma de pagamento."},
    {"FRM_CAD_FIN_FORMA_PGTO", "GR_FIN_FORMA_PGTO", "FN_CAD_FIN_FORMA_PGTO_PESQUISAR", "Permite pesquisar o cadastro de uma forma de pagamento."},
    {"FRM_CAD_EQUIPAMENTO", "GR_EQUIPAMENTO_GERAL", "FN_CAD_EQUIPAMENTO_NOVO", "Permite cadastrar equipamento."},
    {"FRM_CAD_EQUIPAMENTO", "GR_EQUIPAMENTO_GERAL", "FN_CAD_EQUIPAMENTO_ALTERAR", "Permite alterar o cadastro de um equipamento."},
    {"FRM_CAD_EQUIPAMENTO", "GR_EQUIPAMENTO_GERAL", "FN_CAD_EQUIPAMENTO_EXCLUIR", "Permite excluir o cadastro de um equipamento."},
    {"FRM_CAD_EQUIPAMENTO", "GR_EQUIPAMENTO_GERAL", "FN_CAD_EQUIPAMENTO_VISUALIZAR", "Permite visualizar o cadastro de um equipamento."},
    {"FRM_CAD_EQUIPAMENTO", "GR_EQUIPAMENTO_GERAL", "FN_CAD_EQUIPAMENTO_PESQUISAR", "Permite pesquisar o cadastro de um equipamento."},
}};

// The terminal's own screens, in the slices that its registration order interleaves with
// the screens it shares with the administration program.
constexpr std::array<TFuncaoCatalogo, 5> kLancamentoGeral{{
    {"FRM_CAD_FINLANCAMENTO", "GR_FIN_LANCAMENTO_GERAL", "FN_CAD_FINLANCAMENTO_NOVO", "Permite fazer lançamento financeiro no caixa."},
    {"FRM_CAD_FINLANCAMENTO", "GR_FIN_LANCAMENTO_GERAL", "FN_CAD_FINLANCAMENTO_ALTERAR", "Permite alterar um lançamento financeiro."},
    {"FRM_CAD_FINLANCAMENTO", "GR_FIN_LANCAMENTO_GERAL", "FN_CAD_FINLANCAMENTO_EXCLUIR", "Permite excluir um lançamento financeiro."},
    {"FRM_CAD_FINLANCAMENTO", "GR_FIN_LANCAMENTO_GERAL", "FN_CAD_FINLANCAMENTO_VISUALIZAR", "Permite visualizar um lançamento financeiro."},
    {"FRM_CAD_FINLANCAMENTO", "GR_FIN_LANCAMENTO_GERAL", "FN_CAD_FINLANCAMENTO_PESQUISAR", "Permite pesquisar os lançamentos financeiros."},
}};

// A slice of one row, kept separate because kOrdemCaixa places it between the shared
// FRM_CAD_ACS_CARTAO and the apportionment functions.
constexpr std::array<TFuncaoCatalogo, 1> kDadosCliente{{
    {"FRM_DADOS_CLIENTE", "GR_DADOS_CLIENTE", "FN_DADOS_CLIENTE_VISUALIZAR", "Permite acesso a tela de dados do cliente na RPS."},
}};

// Belongs to the same screen as kLancamentoGeral but cannot be merged with it without changing the
// order: two shared screens and kDadosCliente come between them in kOrdemCaixa.
constexpr std::array<TFuncaoCatalogo, 3> kLancamentoRateioBaixa{{
    {"FRM_CAD_FINLANCAMENTO", "GR_FIN_LANCAMENTO_RATEIO", "FN_CAD_FINLANCAMENTO_RATEIO_ALTERAR", "Permite alterar o rareio do lançamento financeiro."},
    {"FRM_CAD_FINLANCAMENTO", "GR_FIN_LANCAMENTO_RATEIO", "FN_CAD_FINLANCAMENTO_RATEIO_EXCLUIR", "Permite excluir o rateio do lançamento financeiro."},
    {"FRM_CAD_FINLANCAMENTO", "GR_FIN_LANCAMENTO_BAIXA", "FN_CAD_FINLANCAMENTO_BAIXA_NOVO", "Permite fazer a baixa do lançamento lançamento financeiro."},
}};

// Two screens with one function each, registered last of all.
constexpr std::array<TFuncaoCatalogo, 2> kCaixaFaturamento{{
    {"FRM_CMD_CAIXA", "GR_CMD_CAIXA", "FN_CMD_CAIXA_VISUALIZAR", "Permite acessoas a tela de funções do caixa."},
    {"FRM_CAD_FATURAMENTO", "GR_FATURAMENTO_GERAL", "FN_CAD_FATURAMENTO_VISUALIZAR", "Permite visualizar a tela da faturamento."},
}};

// One step of the terminal's function order: the administration program's functions of a
// shared screen, or a slice of the terminal's own functions.
using TPassoCaixa = std::variant<const char*, std::span<const TFuncaoCatalogo>>;

// Seven shared screens and four slices. A text entry is matched against the tela of the
// kFuncoesADM rows, so a misspelt one registers nothing and raises no error. The spans point at
// arrays of static lifetime and stay valid for the whole run.
const std::array<TPassoCaixa, 11> kOrdemCaixa{
    "FRM_CAD_PESSOA",
    "FRM_CAIXA_OPERADOR",
    "FRM_CAIXA_GERAL",
    "FRM_CAD_VORANBLOQUEIOVEICULO",
    "FRM_CAD_VORANCREDENCIADO",
    std::span<const TFuncaoCatalogo>(kLancamentoGeral),
    "FRM_CAD_VORAN_MOVTO",
    "FRM_CAD_ACS_CARTAO",
    std::span<const TFuncaoCatalogo>(kDadosCliente),
    std::span<const TFuncaoCatalogo>(kLancamentoRateioBaixa),
    std::span<const TFuncaoCatalogo>(kCaixaFaturamento),
};

// Under the shared screens the terminal has every function of the administration program
// but the manual opening of the general register, and one description of its own.
bool ausenteNoCaixa(const TFuncaoCatalogo& funcao)
{
    // Of the four FRM_CAIXA_GERAL rows this drops one, leaving the terminal with closing,
    // searching and viewing.
    return QLatin1String(funcao.sigla) == QLatin1String("FN_CAIXA_GERAL_ABRIR");
}

// Used only for rows borrowed from kFuncoesADM; the terminal's own slices pass their description
// unchanged.
QString descricaoNoCaixa(const TFuncaoCatalogo& funcao)
{
    if (QLatin1String(funcao.sigla) == QLatin1String("FN_CAD_PES_END_EXCLUIR"))
        return QStringLiteral("Permite excluir o endereço deuma pessoa.");
    // The tables contain accented letters, so descriptions and names must be decoded as UTF-8.
    // QLatin1String is used only for codes, which are plain ASCII.
    return QString::fromUtf8(funcao.descricao);
}

// A function's name follows from the operation word that ends its code.
QString nomeFuncao(const QString& sigla)
{
    // Built on the first call and kept. The comparison below is case-sensitive, so the operation
    // words must be written in capitals, as in the codes.
    static const std::array<std::pair<QLatin1String, const char*>, 7> kNomes{{
        {QLatin1String("NOVO"), "Incluir"},
        {QLatin1String("ALTERAR"), "Alterar"},
        {QLatin1String("EXCLUIR"), "Excluir"},
        {QLatin1String("VISUALIZAR"), "Visualizar"},
        {QLatin1String("PESQUISAR"), "Pesquisar"},
        {QLatin1String("ABRIR"), "Abrir"},
        {QLatin1String("FECHAR"), "Fechar"},
    }};
    // Section -1 is the text after the last underscore: "FN_CAD_PES_END_NOVO" gives "NOVO" and so
    // the name "Incluir". A code without an underscore would give the whole code.
    const QString palavra = sigla.section(QLatin1Char('_'), -1);
    for (const auto& [operacao, nome] : kNomes) {
        if (palavra == operacao) return QString::fromUtf8(nome);
    }
    // An operation word that is not in the list becomes the name itself. The codes in the present
    // tables all end in one of the seven words, so this matters only when a new kind of operation
    // is added.
    return palavra;
}

// What the database already holds of the catalogue, read at once: entries found here are
// not asked for one by one. Codes are compared upper-case without trailing blanks, so an
// entry found here is one the registration's own test would find; anything else goes
// through that test.
class TCatalogoGravado {
public:
    // Either all four reads succeed or no object comes into being, so a caller never sees a
    // half-filled snapshot. The sets are not updated afterwards: what is registered during the run
    // stays unknown to them.
    explicit TCatalogoGravado(TDBFuncoesFIB& db)
    {
        // Runs one query to its end and hands each fetched row to the callback. The statement
        // lives only inside the call, while the transaction is shared by the four reads.
        const auto ler = [&](qv::fb::Transaction& t, const QString& sql, const std::function<void(const qv::fb::Statement&)>& linha) {
            qv::fb::Statement s(t, sql);
            s.open();
            while (s.fetch()) linha(s);
            s.close();
        };
        // Owned here, so if a read throws, the transaction object is destroyed on the way out
        // without reaching the commit below.
        std::unique_ptr<qv::fb::Transaction> t = db.getNovaTransaction();
        ler(*t, QStringLiteral("select NM_SIGLA_SISTEMA from SEG_SISTEMA"),
            [&](const qv::fb::Statement& s) { FSistemas.insert(chave(s.field(0).asString())); });
        // The order matters because emplace does not replace a key already present. If a screen is
        // stored twice, with IDs 4 and 40, the map keeps 4.
        ler(*t, QStringLiteral("select SEG_SISTEMA_ID, NM_SIGLA_TELA, ID from SEG_TELA order by ID"),
            [&](const qv::fb::Statement& s) {
                // The key pairs the system with the code, since both programs have screens under
                // the same code; the ID kept as the value is what leads to the functions.
                FTelas.emplace(std::pair{s.field(0).asInt64(), chave(s.field(1).asString())}, s.field(2).asInt64());
            });
        ler(*t, QStringLiteral("select NM_SIGLA_GRUPO from SEG_TELA_GRUPO_FUNCAO"),
            [&](const qv::fb::Statement& s) { FGrupos.insert(chave(s.field(0).asString())); });
        // Functions are stored against the screen's ID, not against the system. Those attached to
        // a second copy of a screen are therefore not found through FTelas and go to the
        // registration call.
        ler(*t, QStringLiteral("select SEG_TELA_ID, NM_SIGLA_FUNCAO from SEG_TELA_FUNCAO"),
            [&](const qv::fb::Statement& s) { FFuncoes.emplace(s.field(0).asInt64(), chave(s.field(1).asString())); });
        // Ends the reading transaction before registrar makes its first write.
        t->commit();
    }

    // Looks at the code alone: a system stored with the same code under another ID counts as
    // present and is not registered again.
    bool temSistema(const char* sigla) const { return FSistemas.contains(chave(QString::fromUtf8(sigla))); }
    bool temTela(std::int64_t sistema, const char* sigla) const
    {
        return FTelas.contains({sistema, chave(QString::fromUtf8(sigla))});
    }
    // No system is asked for, in line with groups being common to both programs.
    bool temGrupo(const char* sigla) const { return FGrupos.contains(chave(QString::fromUtf8(sigla))); }
    // Two lookups: the screen's ID by system and code, then the function under that ID. A screen
    // that was missing when the snapshot was read has no ID here, so the answer is false for each
    // of its functions and they go to the registration call, even if the screen has been written
    // since.
    bool temFuncao(std::int64_t sistema, const TFuncaoCatalogo& funcao) const
    {
        const auto tela = FTelas.find({sistema, chave(QString::fromUtf8(funcao.tela))});
        return tela != FTelas.end() && FFuncoes.contains({tela->second, chave(QString::fromUtf8(funcao.sigla))});
    }

private:
    // Applied both to codes read from the database and to codes asked for, since the sets compare
    // exactly. A stored "frm_cad_pessoa " and the table's "FRM_CAD_PESSOA" both become
    // "FRM_CAD_PESSOA". Inserting or searching without it would miss entries.
    static QString chave(const QString& sigla) { return sigla.trimmed().toUpper(); }

    // Codes in the form given by chave, as in the other containers.
    std::set<QString> FSistemas;
    std::map<std::pair<std::int64_t, QString>, std::int64_t> FTelas;  // first ID of each
    std::set<QString> FGrupos;
    // Screen ID and function code. FN_CAD_PESSOA_NOVO can thus be present for one program's person
    // screen and missing for the other's.
    std::set<std::pair<std::int64_t, QString>> FFuncoes;
};

// A registration that cannot be made is skipped; the start of the program goes on.
void tentar(const std::function<void()>& registro)
{
    // Absorbs only exceptions derived from std::exception; anything else passes through. Nothing
    // is reported from here, and the caller cannot tell a skipped entry from a registered one.
    // Each call covers a single entry, so one failure does not hold back the next.
    try {
        registro();
    } catch (const std::exception&) {
    }
}

// Registers one function for one system. The description comes as a separate argument because the
// terminal may replace the text in the table; screen, group and code are taken from the row as
// they are.
void registrarFuncao(TQVFSecSistema& seg, const TCatalogoGravado* gravado, std::int64_t sistema,
                     const TFuncaoCatalogo& funcao, const QString& descricao)
{
    // A function found in the snapshot is left as it is stored, so a description or group edited
    // in the tables does not reach a row that already exists by this path. A null gravado means
    // that nothing is known and the registration call decides.
    if (gravado && gravado->temFuncao(sistema, funcao)) return;
    const QString sigla = QString::fromUtf8(funcao.sigla);
    // The lambda holds references to locals and parameters, which is sound because tentar runs it
    // before returning.
    tentar([&] {
        // The name comes before the code and the group before the description. All four are
        // QString, so an exchanged pair would compile and store wrong data.
        seg.registarFuncao(sistema, QString::fromUtf8(funcao.tela), nomeFuncao(sigla), sigla,
                           QString::fromUtf8(funcao.grupo), descricao);
    });
}

// Goes through the whole of kTelas and keeps the rows of one system: 25 for kSistemaADM, then 11
// for kSistemaCaixa in the later call. The table's order within a system is the order of
// registration.
void registrarTelas(TQVFSecSistema& seg, const TCatalogoGravado* gravado, std::int64_t sistema)
{
    for (const TTelaCatalogo& tela : kTelas) {
        // The system is compared first, so the snapshot is asked only about rows that belong to
        // this pass.
        if (tela.sistema != sistema || (gravado && gravado->temTela(sistema, tela.sigla))) continue;
        // The call takes the name before the code, the reverse of their order in TTelaCatalogo.
        tentar([&] { seg.registarTela(sistema, QString::fromUtf8(tela.nome), QString::fromUtf8(tela.sigla)); });
    }
}

// Builds the terminal's functions by walking kOrdemCaixa. A slice is registered as it stands; a
// screen code stands for the matching rows of kFuncoesADM, so a function added there to a shared
// screen reaches the terminal as well unless ausenteNoCaixa excludes it.
void registrarFuncoesCaixa(TQVFSecSistema& seg, const TCatalogoGravado* gravado)
{
    for (const TPassoCaixa& passo : kOrdemCaixa) {
        // get_if gives null when the step holds a screen code, which sends control to the second
        // half of the loop.
        if (const auto* proprias = std::get_if<std::span<const TFuncaoCatalogo>>(&passo)) {
            for (const TFuncaoCatalogo& funcao : *proprias)
                registrarFuncao(seg, gravado, kSistemaCaixa, funcao, QString::fromUtf8(funcao.descricao));
            // Without this, std::get below would throw std::bad_variant_access for a step that
            // holds a span.
            continue;
        }
        const QLatin1String tela(std::get<const char*>(passo));
        // The full table is scanned for each shared screen, so the functions keep their order in
        // kFuncoesADM within the screen, while kOrdemCaixa decides the order between screens.
        for (const TFuncaoCatalogo& funcao : kFuncoesADM) {
            // Wrapped in QLatin1String to compare the text; comparing the const char* values
            // directly would compare addresses.
            if (QLatin1String(funcao.tela) != tela || ausenteNoCaixa(funcao)) continue;
            // Registered under kSistemaCaixa although the row comes from the administration table,
            // so the function is attached to the terminal's own screen of that code.
            registrarFuncao(seg, gravado, kSistemaCaixa, funcao, descricaoNoCaixa(funcao));
        }
    }
}

// Screens before their functions and groups before all functions, so that no function is
// written against an unknown screen or group.
void registrar(TQVFSecSistema& seg, const TCatalogoGravado* gravado)
{
    // Systems come first because screens and functions are registered under their IDs. This call
    // is not wrapped in tentar: an exception here leaves registrar before any screen, group or
    // function is attempted and reaches the caller.
    for (const TSistemaCatalogo& sistema : kSistemas) {
        if (gravado && gravado->temSistema(sistema.sigla)) continue;
        seg.registarSistema(sistema.id, QString::fromUtf8(sistema.nome), QString::fromUtf8(sistema.sigla));
    }
    registrarTelas(seg, gravado, kSistemaADM);
    // Written between the administration screens and the first functions, and not repeated for the
    // terminal, whose functions use the same rows.
    for (const TGrupoCatalogo& grupo : kGrupos) {
        if (gravado && gravado->temGrupo(grupo.sigla)) continue;
        tentar([&] { seg.registarGrupoFuncao(QString::fromUtf8(grupo.nome), QString::fromUtf8(grupo.sigla)); });
    }
    // Takes every row with its own description; the exclusion and the replaced text apply only to
    // the terminal.
    for (const TFuncaoCatalogo& funcao : kFuncoesADM)
        registrarFuncao(seg, gravado, kSistemaADM, funcao, QString::fromUtf8(funcao.descricao));
    // Must precede registrarFuncoesCaixa, which attaches functions to these screens. Coming after
    // the administration screens, they draw later IDs on a new database.
    registrarTelas(seg, gravado, kSistemaCaixa);
    registrarFuncoesCaixa(seg, gravado);
}

}  // namespace

// For a caller that already has a TQVFSecSistema. No snapshot is read, so each entry is put to the
// registration call.
void registrarCatalogoSeguranca(TQVFSecSistema& seg)
{
    registrar(seg, nullptr);
}

// Makes its own TQVFSecSistema on the given connection and hands it the log function, which is
// taken by value and moved on. The snapshot is only a shortcut: with or without it the same
// entries are offered in the same order, apart from those already found.
void registrarCatalogoSeguranca(TDBFuncoesFIB& db, TDBFuncoesFIB::LogFn addLog)
{
    // With no database attached there is nothing to read or write, and the function returns
    // without an error.
    if (!db.getDatabase()) return;
    TQVFSecSistema seg(db, std::move(addLog));
    // Optional because the read may fail: when the constructor throws, emplace leaves it empty. A
    // single failed query thus discards the results of all four.
    std::optional<TCatalogoGravado> gravado;
    try {
        gravado.emplace(db);
    } catch (const std::exception&) {
        // Each entry is then tested on its own.
    }
    // The pointer refers to the local snapshot, which outlives the call; an empty optional becomes
    // null, the same case as in the other overload.
    registrar(seg, gravado ? &*gravado : nullptr);
}
