#pragma once
// The profiles registration: its description, the record engine that refuses deleting a
// profile still in use, and the permissions of a profile as the editor's three trees show
// them (systems, screens, functions under their groups) with the save of one function.

#include "backoffice/framework/cadastro_registro.h"
#include "backoffice/framework/cadastro_tipos.h"

#include <QString>

#include <cstdint>
#include <vector>

class TDBFuncoesFIB;
class TQVFSecSistema;

namespace qv::adm {

// Situations of a function grant.
inline constexpr std::int64_t kSituacaoBloqueado = 5;
inline constexpr std::int64_t kSituacaoLiberado = 6;

inline const QString kMsgPerfilProprio = QStringLiteral("Não é permitido alterar as permissões do próprio perfil.");
inline const QString kMsgPerfilNaoGravado = QStringLiteral("Grave o perfil antes de definir as suas permissões.");
inline const QString kMsgSemAdministrador = QStringLiteral(
    "Esta alteração deixaria o sistema sem nenhum usuário ativo que possa administrar os perfis.");
inline const QString kMsgExcluirPerfilAdministrador = QStringLiteral("O perfil de administrador não pode ser excluído.");
inline const QString kMsgExcluirPerfilProprio = QStringLiteral("Não é permitido excluir o próprio perfil.");
inline const QString kMsgExcluirPerfilEmUso = QStringLiteral(
    "Este perfil é usado por usuários ativos e não pode ser excluído.");

const TDescricaoCadastro& descricaoCadastroPerfil();
const TDescricaoPesquisa& descricaoPesquisaPerfil();

// A system or a screen of the trees: ticked when the profile is linked to it.
struct TItemPermissao {
    std::int64_t id = 0;
    QString nome;
    QString sigla;
    bool marcado = false;
};

struct TFuncaoPermissao {
    std::int64_t id = 0;
    QString nome;
    QString sigla;
    std::int64_t situacao = kSituacaoBloqueado;
    QString descricao;
};

// A group node and the functions under it.
struct TGrupoPermissao {
    std::int64_t id = 0;
    QString nome;
    std::vector<TFuncaoPermissao> funcoes;
};

// A row of the functions query, in its order.
struct TLinhaFuncaoPermissao {
    std::int64_t grupoId = 0;
    QString grupo;
    TFuncaoPermissao funcao;
};

// Group nodes in the order of the rows: a node opens at the first row and whenever the
// group differs from the current node's, so interleaved groups show more than once.
std::vector<TGrupoPermissao> agruparFuncoes(const std::vector<TLinhaFuncaoPermissao>& linhas);

class TPermissoesPerfil {
public:
    TPermissoesPerfil(TDBFuncoesFIB& db, TQVFSecSistema& seguranca);

    // Linked first (ticked), then the others; in read-only transactions.
    std::vector<TItemPermissao> sistemas(std::int64_t perfil) const;
    std::vector<TItemPermissao> telas(std::int64_t perfil, std::int64_t sistema) const;
    // The functions the profile has a link for, with its situation, then the others as
    // blocked, under their groups.
    std::vector<TGrupoPermissao> funcoes(std::int64_t perfil, std::int64_t tela) const;

    // Saves one function's situation for the profile (linking the system and the screen
    // when needed) in one transaction. A refusal or a failure is told to the user; whether
    // it was saved.
    bool gravar(std::int64_t perfil, std::int64_t sistema, std::int64_t tela, std::int64_t funcao,
                std::int64_t situacao) const;

private:
    TDBFuncoesFIB& FDB;
    TQVFSecSistema& FSeguranca;
};

// The engine of the profiles registration.
class TRegistroPerfilUsuario : public TRegistroCadastro {
public:
    static constexpr std::int64_t kPerfilAdministrador = 1;

    explicit TRegistroPerfilUsuario(TAmbienteCadastro& ambiente);

protected:
    // Never profile 1, the logged user's own, or one that active users hold.
    bool podeExcluir() override;
};

}  // namespace qv::adm
