#include "manager/fm_relPagantesDoPeriodo.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/report/row_source.h"

#include <QDateEdit>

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
    dtInicio->setDate(FAmbiente.db.getDataServidor());
    dtFinal->setDate(FAmbiente.db.getDataServidor());
}

std::optional<rp::Report> Tfrm_relPagantesDoPeriodo::montarRelatorio()
{
    const auto periodo = periodoFiltro();
    if (!periodo) return std::nullopt;
    auto linhas = std::make_shared<rp::MemoryRows>(
        QStringList{QStringLiteral("NM_PESSOA"), QStringLiteral("QT_TOTAL"), QStringLiteral("VL_TOTAL")});
    for (const auto& l : rel::pagantesDoPeriodo(FAmbiente.db, *periodo)) linhas->append({l.nmPessoa, l.qtTotal, l.vlTotal});

    rp::Report r = novoRelatorio(QStringLiteral("Pagantes do Período"));
    r.pageHeader.height = 6;
    r.pageHeader.text({0, 0, 190, 5}, "Período: " + rp::var(QStringLiteral("dh_periodoinicial"), QStringLiteral("dd/mm/yyyy"))
                                          + " a " + rp::var(QStringLiteral("dh_periodofinal"), QStringLiteral("dd/mm/yyyy")));
    rp::Section& s = r.addSection(linhas);
    const rp::TextStyle negrito{.bold = true};
    const rp::TextStyle negritoDir{.bold = true, .align = Qt::AlignRight};
    const rp::TextStyle dir{.align = Qt::AlignRight};
    s.columnHeader.height = 6;
    s.columnHeader.text({0, 0, 100, 5}, "Nome", negrito);
    s.columnHeader.text({105, 0, 25, 5}, "Quant.", negritoDir);
    s.columnHeader.text({135, 0, 35, 5}, "Valor", negritoDir);
    s.detail.height = 5;
    s.detail.text({0, 0, 100, 5}, rp::field(QStringLiteral("NM_PESSOA")));
    s.detail.text({105, 0, 25, 5}, rp::field(QStringLiteral("QT_TOTAL"), QStringLiteral("#,##0.##")), dir);
    s.detail.text({135, 0, 35, 5}, rp::field(QStringLiteral("VL_TOTAL"), QStringLiteral("#,##0.00")), dir);
    s.footer.height = 8;
    s.footer.line({0, 1, 170, 0});
    s.footer.text({0, 2, 100, 5}, "Total:", negrito);
    s.footer.text({105, 2, 25, 5}, rp::sum(QStringLiteral("QT_TOTAL"), QStringLiteral("#,##0.##")), negritoDir);
    s.footer.text({135, 2, 35, 5}, rp::sum(QStringLiteral("VL_TOTAL")), negritoDir);
    return r;
}
