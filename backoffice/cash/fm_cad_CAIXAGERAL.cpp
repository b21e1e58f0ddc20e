/*
 * Ties the simple registration form to a TRegistroCaixaGeral record, handed to the base as a
 * unique_ptr, and leaves creating and showing the form to lancarNovo.
 */
#include "backoffice/cash/fm_cad_CAIXAGERAL.h"

#include "backoffice/cash/caixa_geral_cadastro.h"
#include "backoffice/framework/cadastro_lancadores.h"

Tfrm_cad_CAIXAGERAL::Tfrm_cad_CAIXAGERAL(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroCaixaGeral>(ambiente), parent)
{
    setObjectName(QStringLiteral("frm_cad_CAIXAGERAL"));
}

namespace fm_cad_CAIXAGERAL {
bool Novo(TAmbienteCadastro& a) { return lancarNovo<Tfrm_cad_CAIXAGERAL>(a); }
}  // namespace fm_cad_CAIXAGERAL
