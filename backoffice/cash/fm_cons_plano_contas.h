#pragma once
// The plan of accounts as a tree of its active accounts, fully expanded: a new account under
// the selected one, its deletion, and its edit on a double click.

#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/fm_FormBasicoBotoes.h"

#include <functional>

class QTreeWidget;

// The account dialogs the tree opens; each answers whether it changed something.
struct TTelasPlanoContas {
    std::function<bool(TAmbienteCadastro&, const QString& prCodPai)> novo;
    std::function<bool(TAmbienteCadastro&, const QString& prCod)> alterar;
    std::function<bool(TAmbienteCadastro&, const QString& prCod)> excluir;
};

class Tfrm_cons_plano_contas : public Tfrm_FormBasicoBotoes {
public:
    // Without dialogs given, the account form's launchers.
    Tfrm_cons_plano_contas(TAmbienteCadastro& ambiente, TTelasPlanoContas telas = {}, QWidget* parent = nullptr);

    bool execute();
    void carregar();
    void novo();
    void excluir();
    void alterar();

    QTreeWidget& arvore() { return *tlPlanoContas; }

private:
    QString contaSelecionada() const;

    TAmbienteCadastro& FAmbiente;
    TTelasPlanoContas FTelas;
    QTreeWidget* tlPlanoContas;
    QPushButton* btnNovo;
    QPushButton* btnExcluir;
};

namespace fm_cons_plano_contas {
bool execute(TAmbienteCadastro& ambiente);
}
