#pragma once
// A contact of a legal person, edited in a dialog of the person window.

#include "backoffice/people/fm_cad_filho_entidade.h"

class Tfrm_cad_CONTATOENTIDADE : public Tfrm_cad_FilhoEntidade {
public:
    Tfrm_cad_CONTATOENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    void Pesquisar() override;

protected:
    void depoisMudarRegistro() override;

private:
    QWidget* dxLayCtrlFormBasicoGroupMandato = nullptr;
};

namespace fm_cad_CONTATOENTIDADE {
bool Novo(TAmbienteCadastro& ambiente, const QString& prCodEntidade);
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_CONTATOENTIDADE
