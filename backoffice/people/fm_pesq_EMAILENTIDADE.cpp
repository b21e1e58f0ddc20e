/*
 * Search window for e-mails, defined by pesquisaEmailEntidade(); the constructor adds only the
 * object name, and pesquisar launches the window and returns the chosen key.
 */
#include "backoffice/people/fm_pesq_EMAILENTIDADE.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/descricoes_cadastro.h"

Tfrm_pesq_EMAILENTIDADE::Tfrm_pesq_EMAILENTIDADE(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaEmailEntidade(), parent)
{
    setObjectName(QStringLiteral("frm_pesq_EMAILENTIDADE"));
}

namespace fm_pesq_EMAILENTIDADE {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_EMAILENTIDADE>(a); }
}
