/*
 * Search form over cash entries within a time range. The constructor fills both ends of the range
 * from the server's clock, and getSQLPesquisa turns whatever the editors then hold into the query
 * of montarPesquisaLancamento.
 */
#include "backoffice/cash/fm_pesq_CAIXA_LANCAMENTO.h"

#include "backoffice/cash/registros_financeiro.h"
#include "backoffice/framework/cadastro_lancadores.h"
#include "core/un_dbfuncoesFIB.h"

namespace {

// Blank: no filter.
QDateTime valorDe(const qv::ui::EditorData& campo) { return campo.dataHora().value_or(QDateTime()); }

}  // namespace

TfRm_pesq_CAIXA_LANCAMENTO::TfRm_pesq_CAIXA_LANCAMENTO(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaLancamento(), parent)
{
    setObjectName(QStringLiteral("fRm_pesq_CAIXA_LANCAMENTO"));
    // Opened on the last 30 days: tens of thousands of entries at a busy site.
    lerPorPaginas();
    // Read once, so both ends come from the same instant: opened on 31 March at 10:00, the range
    // starts on 1 March at 10:00.
    const QDateTime agora = ambiente.db.getDataHoraServidor();
    edtDataInicio = adicionarFiltroData(QStringLiteral("Data início"), QStringLiteral("edtDataInicio"),
                                        qv::ui::EditorData::Tipo::DataHora, 0);
    edtDataFinal = adicionarFiltroData(QStringLiteral("Data final"), QStringLiteral("edtDataFinal"),
                                       qv::ui::EditorData::Tipo::DataHora, 2);
    edtDataInicio->setDataHora(agora.addDays(-30));
    edtDataFinal->setDataHora(agora);
}

TConsultaPesquisa TfRm_pesq_CAIXA_LANCAMENTO::getSQLPesquisa()
{
    // A blank editor gives an invalid QDateTime, and montarPesquisaLancamento leaves out the
    // condition of an invalid end.
    return montarPesquisaLancamento(valorDe(*edtDataInicio), valorDe(*edtDataFinal));
}

namespace fm_pesq_CAIXA_LANCAMENTO {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<TfRm_pesq_CAIXA_LANCAMENTO>(a); }
}
