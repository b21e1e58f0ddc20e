#include "backoffice/fm_pesq_CAIXA_LANCAMENTO.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/registros_financeiro.h"
#include "core/un_dbfuncoesFIB.h"

#include "platform/ui/qt/editor_data.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

qv::ui::EditorData* campoData(const QString& nome, const QDateTime& valor, QWidget* pai)
{
    auto* campo = new qv::ui::EditorData(pai, qv::ui::EditorData::Tipo::DataHora);
    campo->setObjectName(nome);
    campo->setDataHora(valor);
    return campo;
}

// Blank: no filter.
QDateTime valorDe(const qv::ui::EditorData& campo) { return campo.dataHora().value_or(QDateTime()); }

}  // namespace

TfRm_pesq_CAIXA_LANCAMENTO::TfRm_pesq_CAIXA_LANCAMENTO(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaLancamento(), parent)
{
    setObjectName(QStringLiteral("fRm_pesq_CAIXA_LANCAMENTO"));
    const QDateTime agora = ambiente.db.getDataHoraServidor();
    edtDataInicio = campoData(QStringLiteral("edtDataInicio"), agora.addDays(-30), pnlFiltros);
    edtDataFinal = campoData(QStringLiteral("edtDataFinal"), agora, pnlFiltros);
    layoutFiltros->insertWidget(0, new QLabel(QStringLiteral("Data início"), pnlFiltros));
    layoutFiltros->insertWidget(1, edtDataInicio);
    layoutFiltros->insertWidget(2, new QLabel(QStringLiteral("Data final"), pnlFiltros));
    layoutFiltros->insertWidget(3, edtDataFinal);
}

TConsultaPesquisa TfRm_pesq_CAIXA_LANCAMENTO::getSQLPesquisa()
{
    return montarPesquisaLancamento(valorDe(*edtDataInicio), valorDe(*edtDataFinal));
}

namespace fm_pesq_CAIXA_LANCAMENTO {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<TfRm_pesq_CAIXA_LANCAMENTO>(a); }
}
