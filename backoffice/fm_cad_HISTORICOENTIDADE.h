#pragma once
// A history note of a person, written in a dialog of the person window.

#include "backoffice/fm_CadastroSimples.h"

class Tfrm_cad_HISTORICOENTIDADE : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_HISTORICOENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    // A new row of that person, shown in the dialog.
    bool _Novo(const QString& prCodEntidade);
    void Pesquisar() override;
};

namespace fm_cad_HISTORICOENTIDADE {
bool Novo(TAmbienteCadastro& ambiente, const QString& prCodEntidade);
}  // namespace fm_cad_HISTORICOENTIDADE
