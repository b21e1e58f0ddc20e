#include "backoffice/fm_pesq_CAIXAGERAL.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/caixa_geral_cadastro.h"

#include "platform/ui/qt/editor_data.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

qv::ui::EditorData* campoData(QWidget* pai, const QString& nome)
{
    auto* campo = new qv::ui::EditorData(pai);
    campo->setObjectName(nome);
    return campo;
}

}  // namespace

Tfrm_pesq_CAIXAGERAL::Tfrm_pesq_CAIXAGERAL(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaCaixaGeral(), parent),
      edtAbertura(campoData(pnlFiltros, QStringLiteral("edtAbertura"))),
      edtFechamento(campoData(pnlFiltros, QStringLiteral("edtFechamento")))
{
    setObjectName(QStringLiteral("frm_pesq_CAIXAGERAL"));
    layoutFiltros->insertWidget(0, new QLabel(QStringLiteral("Abertura"), pnlFiltros));
    layoutFiltros->insertWidget(1, edtAbertura);
    layoutFiltros->insertWidget(2, new QLabel(QStringLiteral("Fechamento"), pnlFiltros));
    layoutFiltros->insertWidget(3, edtFechamento);
}

std::optional<QDate> Tfrm_pesq_CAIXAGERAL::dataDoFiltro(const qv::ui::EditorData& campo) { return campo.data(); }

TConsultaPesquisa Tfrm_pesq_CAIXAGERAL::getSQLPesquisa()
{
    return montarPesquisaCaixaGeral(dataDoFiltro(*edtAbertura), dataDoFiltro(*edtFechamento));
}

namespace fm_pesq_CAIXAGERAL {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_CAIXAGERAL>(a); }
}  // namespace fm_pesq_CAIXAGERAL
