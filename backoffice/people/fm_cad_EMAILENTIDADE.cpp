/*
 * Sets up the e-mail dialog as a child-of-a-person form of type Email, and gives the launchers
 * through which the person window opens it.
 */
#include "backoffice/people/fm_cad_EMAILENTIDADE.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/fm_pesq_EMAILENTIDADE.h"

Tfrm_cad_EMAILENTIDADE::Tfrm_cad_EMAILENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_cad_FilhoEntidade(ambiente, prTipoForm, TRegistroFilhoEntidade::Tipo::Email, parent)
{
    setObjectName(QStringLiteral("frm_cad_EMAILENTIDADE"));
}

void Tfrm_cad_EMAILENTIDADE::Pesquisar()
{
    GetSQL(fm_pesq_EMAILENTIDADE::pesquisar(ambiente()));
}

namespace fm_cad_EMAILENTIDADE {
// Novo takes the person's key, the other two the e-mail's. The person window holds these as
// function pointers, so their signatures must stay alike.
bool Novo(TAmbienteCadastro& a, const QString& e) { return lancarNovoDe<Tfrm_cad_EMAILENTIDADE>(a, e, tfEdicaoSimples); }
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_EMAILENTIDADE>(a, c, tfEdicaoSimples); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_EMAILENTIDADE>(a, c, tfEdicaoSimples); }
}  // namespace fm_cad_EMAILENTIDADE
