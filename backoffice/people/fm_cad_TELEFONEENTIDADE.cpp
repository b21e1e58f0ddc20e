/*
 * Sets up the telephone dialog as a child-of-a-person form of type Telefone, and gives the
 * launchers through which the person window opens it.
 */
#include "backoffice/people/fm_cad_TELEFONEENTIDADE.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/fm_pesq_TELEFONEENTIDADE.h"

Tfrm_cad_TELEFONEENTIDADE::Tfrm_cad_TELEFONEENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_cad_FilhoEntidade(ambiente, prTipoForm, TRegistroFilhoEntidade::Tipo::Telefone, parent)
{
    setObjectName(QStringLiteral("frm_cad_TELEFONEENTIDADE"));
}

void Tfrm_cad_TELEFONEENTIDADE::Pesquisar()
{
    GetSQL(fm_pesq_TELEFONEENTIDADE::pesquisar(ambiente()));
}

namespace fm_cad_TELEFONEENTIDADE {
// Novo takes the person's key, the other two the telephone's. A true result makes the person
// window reload its telephone list, so it must be passed on.
bool Novo(TAmbienteCadastro& a, const QString& e) { return lancarNovoDe<Tfrm_cad_TELEFONEENTIDADE>(a, e, tfEdicaoSimples); }
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_TELEFONEENTIDADE>(a, c, tfEdicaoSimples); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_TELEFONEENTIDADE>(a, c, tfEdicaoSimples); }
}  // namespace fm_cad_TELEFONEENTIDADE
