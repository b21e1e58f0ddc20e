#pragma once
// Registration of the operating company: name and CNPJ above, its address on a tab, and a
// "Filiais" tab kept hidden and empty.

#include "backoffice/framework/fm_FormBasicoEdicao3.h"

class QTabWidget;

class Tfrm_cad_empresa : public Tfrm_FormBasicoEdicao3 {
public:
    Tfrm_cad_empresa(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    void Pesquisar() override;

private:
    QTabWidget* cxPageControl;
    QWidget* cxTabEndereco;
    QWidget* cxTabFiliais;
};

namespace fm_cad_empresa {
// The company of that key in a dialog (the administration program passes the installation's).
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
}
