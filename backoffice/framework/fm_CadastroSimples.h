#pragma once
// A registration window whose fields stand one per row in its field area, in the order of
// the description; the plain registrations and the dialogs are of this kind.

#include "backoffice/framework/fm_FormBasicoEdicao3.h"

class QFormLayout;

class Tfrm_CadastroSimples : public Tfrm_FormBasicoEdicao3 {
public:
    Tfrm_CadastroSimples(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, std::unique_ptr<TRegistroCadastro> registro,
                         QWidget* parent = nullptr);

protected:
    QFormLayout* layoutCampos;
};
