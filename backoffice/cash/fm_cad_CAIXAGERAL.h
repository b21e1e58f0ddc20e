#pragma once
// Registration of a new general register: its opening time, with the opening user stamped.

#include "backoffice/framework/fm_CadastroSimples.h"

class Tfrm_cad_CAIXAGERAL : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_CAIXAGERAL(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
};

namespace fm_cad_CAIXAGERAL {
// Shows the form for a new general register; true when it was saved.
bool Novo(TAmbienteCadastro& ambiente);
}  // namespace fm_cad_CAIXAGERAL
