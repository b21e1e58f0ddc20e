#pragma once
// The dialogs of a person's rows (addresses, phones, e-mails, contacts, history notes), opened
// from the person window.

#include "backoffice/framework/fm_CadastroSimples.h"
#include "backoffice/people/registros_cadastro.h"

class Tfrm_cad_FilhoEntidade : public Tfrm_CadastroSimples {
public:
    // A new row of that person, shown in the dialog.
    bool _Novo(const QString& prCodEntidade);

protected:
    Tfrm_cad_FilhoEntidade(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, TRegistroFilhoEntidade::Tipo tipo, QWidget* parent);
};
