#pragma once
// An account of the plan of accounts (simple mode dialog of the account tree).

#include "backoffice/framework/fm_CadastroSimples.h"

class TRegistroPlanoConta;

class Tfrm_cad_plano_conta : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_plano_conta(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    // A new account under `prCodPlContaPai`.
    bool _NovoNaConta(const QString& prCodPlContaPai);
};

namespace fm_cad_plano_conta {
bool Novo(TAmbienteCadastro& ambiente, const QString& prCodPlContaPai);
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_plano_conta
