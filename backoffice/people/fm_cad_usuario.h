#pragma once
// Registration of the system's users: login, profile and a password confirmed on change.

#include "backoffice/framework/fm_CadastroSimples.h"

class QLineEdit;

class Tfrm_cad_usuario : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_usuario(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    void Pesquisar() override;

protected:
    void depoisMudarRegistro() override;
    bool transferirCampos() override;

private:
    QLineEdit* edtConfirmacaoSenha;
};

namespace fm_cad_usuario {
bool execute(TAmbienteCadastro& ambiente);
}
