#pragma once
// An address of a person, edited in a dialog of the person window.

#include "backoffice/people/fm_cad_filho_entidade.h"

class Tfrm_cad_endereco_entidade : public Tfrm_cad_FilhoEntidade {
public:
    Tfrm_cad_endereco_entidade(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    void Pesquisar() override;
};

namespace fm_cad_endereco_entidade {
bool Novo(TAmbienteCadastro& ambiente, const QString& prCodEntidade);
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_endereco_entidade
