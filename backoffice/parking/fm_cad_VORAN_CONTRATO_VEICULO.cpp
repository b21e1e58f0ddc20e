/*
 * Connects the generic edit form to the vehicle record of a contract and offers launchers to add,
 * change and delete one. It creates no fields of its own; a new vehicle is started from the
 * contract's id, while changing and deleting start from the vehicle's own code.
 */
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_VEICULO.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/parking/cadastro_contrato.h"

Tfrm_cad_VORAN_CONTRATO_VEICULO::Tfrm_cad_VORAN_CONTRATO_VEICULO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                                                 QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroContratoVeiculo>(ambiente), parent)
{
    setObjectName(QStringLiteral("frm_cad_VORAN_CONTRATO_VEICULO"));
    resize(520, 380);
}

bool Tfrm_cad_VORAN_CONTRATO_VEICULO::_Novo(std::int64_t prCodContrato)
{
    // The contract must be on the record before the form opens, or the new vehicle would have no
    // contract to belong to.
    static_cast<TRegistroContratoVeiculo&>(registro()).setContrato(prCodContrato);
    return NovoExibir(true);
}

namespace fm_cad_VORAN_CONTRATO_VEICULO {
bool Novo(TAmbienteCadastro& a, std::int64_t c)
{
    return lancarNovoDe<Tfrm_cad_VORAN_CONTRATO_VEICULO>(a, c, tfEdicaoSimples);
}
bool Alterar(TAmbienteCadastro& a, const QString& c)
{
    return lancarAlterar<Tfrm_cad_VORAN_CONTRATO_VEICULO>(a, c, tfEdicaoSimples);
}
bool Excluir(TAmbienteCadastro& a, const QString& c)
{
    return lancarExcluir<Tfrm_cad_VORAN_CONTRATO_VEICULO>(a, c, tfEdicaoSimples);
}
}  // namespace fm_cad_VORAN_CONTRATO_VEICULO
