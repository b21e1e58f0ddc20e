/*
 * User search with one extra filter, a check box that also lists deleted users. Clicking it calls
 * abreDataSet, and getSQLPesquisa passes its state to montarPesquisaUsuario for the query.
 */
#include "backoffice/people/fm_pesq_usuario.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/descricoes_cadastro.h"
#include "backoffice/people/registros_cadastro.h"

#include <QCheckBox>
#include <QHBoxLayout>

Tfrm_pesq_usuario::Tfrm_pesq_usuario(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaUsuario(), parent),
      chkListarExcluidos(new QCheckBox(QStringLiteral("Listar excluidos"), pnlFiltros))
{
    setObjectName(QStringLiteral("frm_pesq_usuario"));
    chkListarExcluidos->setObjectName(QStringLiteral("chkListarExcluidos"));
    layoutFiltros->insertWidget(0, chkListarExcluidos);
    // clicked rather than toggled: only the user's click reruns the search, not a change made from
    // code.
    connect(chkListarExcluidos, &QCheckBox::clicked, this, [this] { abreDataSet(); });
}

TConsultaPesquisa Tfrm_pesq_usuario::getSQLPesquisa()
{
    return montarPesquisaUsuario(chkListarExcluidos->isChecked());
}

namespace fm_pesq_usuario {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_usuario>(a); }
}
