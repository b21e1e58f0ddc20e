#pragma once
// The profiles registration: the profile's name, and on the page "Permissões" its systems,
// the chosen system's screens and the chosen screen's functions under their groups, with the
// panel that saves one function's situation.

#include "backoffice/framework/fm_FormBasicoEdicao3.h"
#include "backoffice/framework/fm_FormBasicoPesquisa.h"
#include "manager/cadastro_perfilusuario.h"
#include "manager/contexto_menu_adm.h"

#include <functional>
#include <initializer_list>

class QComboBox;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::adm {

class Tfrm_cad_perfilusuario : public Tfrm_FormBasicoEdicao3 {
public:
    Tfrm_cad_perfilusuario(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    // Creating a profile from outside goes through the window's own "Novo".
    bool _Novo() { return false; }
    void Pesquisar() override;
    void atualizarBotoes() override;

    // The choices of the trees, as a click makes them.
    void escolherSistema(int linha);
    void escolherTela(int linha);
    // `grupo` and `funcao` are positions in the functions tree; -1 chooses the group node.
    void escolherFuncao(int grupo, int funcao);
    void marcar(QTreeWidget* arvore, int linha, bool marcado);
    // The panel's save, with the situation chosen in it.
    bool gravarFuncao(std::int64_t situacao);

protected:
    void depoisMudarRegistro() override;

private:
    std::int64_t perfil() const;
    // A profile that the database holds: only its grants can be saved.
    bool perfilGravado() const;
    void carregarSistemas();
    void aoMudarSistema();
    void aoMudarTela();
    void aoMudarFuncao();
    void esconderPainel();
    // Empties `arvores` and the panel, then fills through `carregar` with the tree signals
    // ignored; a database error is shown.
    void recarregar(std::initializer_list<QTreeWidget*> arvores, const std::function<void()>& carregar);

    TPermissoesPerfil FPermissoes;
    bool FCarregando = false;

    QTreeWidget* tvSistema;
    QTreeWidget* tvTela;
    QTreeWidget* tvFuncao;
    QWidget* pnlFuncao;
    QComboBox* cbxSituacao;
    QPlainTextEdit* memDescricaoFuncao;
    QPushButton* btnGravarFuncao;
};

class Tfrm_pesq_perfilusuario : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_perfilusuario(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
};

// Launchers: the registration in the normal kind; the search answers the chosen key or empty.
void executarCadastroPerfil(TContextoMenuAdm& contexto);
QString pesquisarPerfil(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

}  // namespace qv::adm
