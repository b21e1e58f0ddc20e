/*
 * Search window for history notes, defined by pesquisaHistoricoEntidade(); the constructor adds
 * only the object name, and pesquisar launches the window and returns the chosen key.
 */
#include "backoffice/people/fm_pesq_HISTORICOENTIDADE.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/descricoes_cadastro.h"

Tfrm_pesq_HISTORICOENTIDADE::Tfrm_pesq_HISTORICOENTIDADE(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaHistoricoEntidade(), parent)
{
    setObjectName(QStringLiteral("frm_pesq_HISTORICOENTIDADE"));
}

namespace fm_pesq_HISTORICOENTIDADE {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_HISTORICOENTIDADE>(a); }
}
