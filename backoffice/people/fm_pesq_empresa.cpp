/*
 * Search window for companies, defined by pesquisaEmpresa(); the constructor adds only the object
 * name, and pesquisar launches it and returns the chosen key.
 */
#include "backoffice/people/fm_pesq_empresa.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/descricoes_cadastro.h"

Tfrm_pesq_empresa::Tfrm_pesq_empresa(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaEmpresa(), parent)
{
    setObjectName(QStringLiteral("frm_pesq_empresa"));
}

namespace fm_pesq_empresa {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_empresa>(a); }
}
