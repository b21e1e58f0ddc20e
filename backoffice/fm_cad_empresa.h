#pragma once
// Registration of the operating company: name, CNPJ and address.

#include "backoffice/fm_CadastroSimples.h"

class Tfrm_cad_empresa : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_empresa(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    void Pesquisar() override;
};

namespace fm_cad_empresa {
// The company of that key in a dialog (the administration program passes the installation's).
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
}
