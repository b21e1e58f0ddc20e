/*
 * Search window for contacts, defined by pesquisaContatoEntidade(); the constructor adds only the
 * object name, and pesquisar launches the window and returns the chosen key.
 */
#include "backoffice/people/fm_pesq_CONTATOENTIDADE.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/descricoes_cadastro.h"

Tfrm_pesq_CONTATOENTIDADE::Tfrm_pesq_CONTATOENTIDADE(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaContatoEntidade(), parent)
{
    setObjectName(QStringLiteral("frm_pesq_CONTATOENTIDADE"));
}

namespace fm_pesq_CONTATOENTIDADE {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_CONTATOENTIDADE>(a); }
}
