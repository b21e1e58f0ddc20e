#pragma once
// The administration program's window frame: a page control and the menu bar built from the
// menu table, each entry running its launcher with the window as parent.

#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/fm_FormBase.h"
#include "manager/menu_adm.h"

#include <span>

class QAction;
class QMenuBar;
class QTabWidget;
class TFuncoes;

namespace qv::adm {

// "Ocorre algum erro durante a inicialização do sistema.\r" and the support sentence.
QString msgErroInicializacao();

// The start-up check: without a database connection the user is told so and the program
// must end (a login could never succeed). Whether the program may go on.
bool verificarInicializacao(bool conectado);

class Tfrm_FormMain : public Tfrm_FormBase {
    Q_OBJECT

public:
    Tfrm_FormMain(TAmbienteCadastro ambiente, TFuncoes& funcoes, std::span<const TItemMenuAdm> menu,
                  QWidget* parent = nullptr);

    QMenuBar& barraMenu() const { return *dxBarManager1; }
    // The entry of a row's path; null when none.
    QAction* acao(const QString& caminho) const;

protected:
    TAmbienteCadastro& ambiente() { return FAmbiente; }
    TFuncoes& funcoes() const { return FFuncoes; }
    // Runs a row's launcher under the window's failure handling.
    void executar(TLancadorMenuAdm lancador);

    QMenuBar* dxBarManager1;
    QTabWidget* cxPageControl1;

private:
    void montarMenu(std::span<const TItemMenuAdm> menu);

    TAmbienteCadastro FAmbiente;
    TFuncoes& FFuncoes;
};

}  // namespace qv::adm
