/*
 * Sets up the dialog for a person's history notes, using the shared child form with the type
 * Historico.
 */
#include "backoffice/people/fm_cad_HISTORICOENTIDADE.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/fm_pesq_HISTORICOENTIDADE.h"

Tfrm_cad_HISTORICOENTIDADE::Tfrm_cad_HISTORICOENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_cad_FilhoEntidade(ambiente, prTipoForm, TRegistroFilhoEntidade::Tipo::Historico, parent)
{
    setObjectName(QStringLiteral("frm_cad_HISTORICOENTIDADE"));
}

void Tfrm_cad_HISTORICOENTIDADE::Pesquisar()
{
    GetSQL(fm_pesq_HISTORICOENTIDADE::pesquisar(ambiente()));
}

namespace fm_cad_HISTORICOENTIDADE {
// The key is that of the person who gets the note. Notes have no launcher here for altering or
// deleting.
bool Novo(TAmbienteCadastro& a, const QString& e) { return lancarNovoDe<Tfrm_cad_HISTORICOENTIDADE>(a, e, tfEdicaoSimples); }
}  // namespace fm_cad_HISTORICOENTIDADE
