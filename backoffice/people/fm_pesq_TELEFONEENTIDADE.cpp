/*
 * Search window for phone numbers, defined by pesquisaTelefoneEntidade(); the constructor adds
 * only the object name, and pesquisar launches the window and returns the chosen key.
 */
#include "backoffice/people/fm_pesq_TELEFONEENTIDADE.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/descricoes_cadastro.h"

Tfrm_pesq_TELEFONEENTIDADE::Tfrm_pesq_TELEFONEENTIDADE(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaTelefoneEntidade(), parent)
{
    setObjectName(QStringLiteral("frm_pesq_TELEFONEENTIDADE"));
}

namespace fm_pesq_TELEFONEENTIDADE {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_TELEFONEENTIDADE>(a); }
}
