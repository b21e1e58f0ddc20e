/*
 * Declares the block form, which changes just the search of the simple registration form, and the
 * functions through which other code opens it; those for an existing block take its key in prCod.
 */
#pragma once
// Registration of the plates that must not enter.

#include "backoffice/framework/fm_CadastroSimples.h"

class Tfrm_cad_VORAN_BLOQUEIO : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_VORAN_BLOQUEIO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    void Pesquisar() override;
};

namespace fm_cad_VORAN_BLOQUEIO {
bool execute(TAmbienteCadastro& ambiente);
bool Novo(TAmbienteCadastro& ambiente);
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
bool Visualizar(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_VORAN_BLOQUEIO
