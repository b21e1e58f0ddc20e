#pragma once
// A vehicle of a monthly customer's contract, edited in a dialog of the contract window.

#include "backoffice/framework/fm_CadastroSimples.h"

#include <cstdint>

class Tfrm_cad_VORAN_CONTRATO_VEICULO : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_VORAN_CONTRATO_VEICULO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);
    // A new vehicle of that contract, shown in the dialog.
    bool _Novo(std::int64_t prCodContrato);
};

namespace fm_cad_VORAN_CONTRATO_VEICULO {
bool Novo(TAmbienteCadastro& ambiente, std::int64_t prCodContrato);
// By the vehicle's HANDLE25.
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_VORAN_CONTRATO_VEICULO
