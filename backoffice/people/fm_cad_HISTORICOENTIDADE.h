#pragma once
// A history note of a person, written in a dialog of the person window.

#include "backoffice/people/fm_cad_filho_entidade.h"

class Tfrm_cad_HISTORICOENTIDADE : public Tfrm_cad_FilhoEntidade {
public:
    Tfrm_cad_HISTORICOENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    void Pesquisar() override;
};

namespace fm_cad_HISTORICOENTIDADE {
bool Novo(TAmbienteCadastro& ambiente, const QString& prCodEntidade);
}  // namespace fm_cad_HISTORICOENTIDADE
