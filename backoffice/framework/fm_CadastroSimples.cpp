/*
 * Builds a plain registration window by generating one form row per described field.
 */
#include "backoffice/framework/fm_CadastroSimples.h"

#include <QFormLayout>

Tfrm_CadastroSimples::Tfrm_CadastroSimples(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                           std::unique_ptr<TRegistroCadastro> registro, QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::move(registro), parent), layoutCampos(new QFormLayout(pnlCampos))
{
    layoutCampos->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Reads the description through the base class, because the registro parameter was already
    // moved from.
    FCampos.montar(this->registro().descricao().campos, QString(), layoutCampos, pnlCampos);
    resize(560, 360);
    depoisMudarRegistro();
}
