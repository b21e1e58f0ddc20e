#pragma once
// An e-mail of a person, edited in a dialog of the person window.

#include "backoffice/people/fm_cad_filho_entidade.h"

class Tfrm_cad_EMAILENTIDADE : public Tfrm_cad_FilhoEntidade {
public:
    Tfrm_cad_EMAILENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    void Pesquisar() override;
};

namespace fm_cad_EMAILENTIDADE {
bool Novo(TAmbienteCadastro& ambiente, const QString& prCodEntidade);
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_EMAILENTIDADE
