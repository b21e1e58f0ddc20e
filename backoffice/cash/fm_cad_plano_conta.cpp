/*
 * Edits one account of the plan in a simple dialog backed by a TRegistroPlanoConta. A new account
 * receives its parent before the form starts; editing and deleting use the shared launchers.
 */
#include "backoffice/cash/fm_cad_plano_conta.h"

#include "backoffice/cash/registros_financeiro.h"
#include "backoffice/framework/cadastro_lancadores.h"
#include "core/un_conversao.h"

Tfrm_cad_plano_conta::Tfrm_cad_plano_conta(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroPlanoConta>(ambiente), parent)
{
    setObjectName(QStringLiteral("frm_cad_plano_conta"));
    resize(480, 180);
}

bool Tfrm_cad_plano_conta::_NovoNaConta(const QString& prCodPlContaPai)
{
    // The parent has to be on the record before _Novo runs. A key that does not read as a number
    // is passed on as 0, not refused.
    static_cast<TRegistroPlanoConta&>(registro()).setContaPai(qv::textToKey(prCodPlContaPai).value_or(0));
    return _Novo();
}

namespace fm_cad_plano_conta {

bool Novo(TAmbienteCadastro& a, const QString& prCodPlContaPai)
{
    Tfrm_cad_plano_conta form(a, tfEdicaoSimples);
    return form._NovoNaConta(prCodPlContaPai);
}

bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_plano_conta>(a, c); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_plano_conta>(a, c); }

}  // namespace fm_cad_plano_conta
