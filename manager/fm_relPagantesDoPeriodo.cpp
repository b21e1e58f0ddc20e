#include "manager/fm_relPagantesDoPeriodo.h"

#include "core/un_dbfuncoesFIB.h"
#include "manager/rel_colunas.h"
#include "platform/report/row_source.h"

#include "platform/ui/qt/editor_data.h"


namespace rp = qv::report;
namespace rel = qv::relatorios;

Tfrm_relPagantesDoPeriodo::Tfrm_relPagantesDoPeriodo(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade,
                                                     QWidget* parent)
    : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::administracao(std::move(identidade)), parent)
{
    setObjectName(QStringLiteral("frm_relPagantesDoPeriodo"));
    setNomeFormulario(QStringLiteral("Pagantes do Período"));
    // The rights of the financial entries report.
    FSegNomeTela = QStringLiteral("FRM_REL_FINLANCAMENTO");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_REL_FRM_REL_FINLANCAMENTO_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    adicionarPeriodo();
}

void Tfrm_relPagantesDoPeriodo::abrirFiltros()
{
    dtInicio->setData(FAmbiente.db.getDataServidor());
    dtFinal->setData(FAmbiente.db.getDataServidor());
}

std::optional<rp::Report> Tfrm_relPagantesDoPeriodo::montarRelatorio()
{
    const auto periodo = periodoFiltro();
    if (!periodo) return std::nullopt;
    auto linhas = std::make_shared<rp::MemoryRows>(
        QStringList{QStringLiteral("NM_PESSOA"), QStringLiteral("QT_TOTAL"), QStringLiteral("VL_TOTAL")});
    for (const auto& l : rel::pagantesDoPeriodo(FAmbiente.db, *periodo)) linhas->append({l.nmPessoa, l.qtTotal, l.vlTotal});

    const qv::adm::TColunaRelatorio colunas[] = {
        {0, 100, QStringLiteral("Nome"), QStringLiteral("NM_PESSOA")},
        {105, 25, QStringLiteral("Quant."), QStringLiteral("QT_TOTAL"), QStringLiteral("#,##0.##"), true},
        {135, 35, QStringLiteral("Valor"), QStringLiteral("VL_TOTAL"), QStringLiteral("#,##0.00"), true},
    };
    rp::Report r = novoRelatorio(QStringLiteral("Pagantes do Período"));
    qv::adm::cabecalhoPagina(r, qv::adm::textoPeriodo());
    rp::Section& s = r.addSection(linhas);
    qv::adm::colunasRelatorio(s, colunas);
    qv::adm::rodapeTotais(s, colunas);
    return r;
}
