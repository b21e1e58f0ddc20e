#pragma once
// An apportionment of a cash entry over the plan of accounts (simple mode dialog).

#include "backoffice/framework/fm_CadastroSimples.h"

#include <cstdint>

class TRegistroRateio;

class Tfrm_cad_CAIXA_LANC_RATEIO : public Tfrm_CadastroSimples {
public:
    Tfrm_cad_CAIXA_LANC_RATEIO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    // A new apportionment of the entry `prCodMovto`; false, with nothing shown, for a blank key.
    bool _NovoDoMovto(const QString& prCodMovto);

private:
    TRegistroRateio& rateio();
};

namespace fm_cad_CAIXA_LANC_RATEIO {
bool Novo(TAmbienteCadastro& ambiente, const QString& prCodMovto);
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_cad_CAIXA_LANC_RATEIO
