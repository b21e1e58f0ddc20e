#include "manager/fm_relVORANEstatisticaAcesso.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/report/row_source.h"

#include <QDateEdit>

namespace rp = qv::report;
namespace rel = qv::relatorios;

Tfrm_relVORANEstatisticaAcesso::Tfrm_relVORANEstatisticaAcesso(const TAmbienteCadastro& ambiente,
                                                               TIdentidadeRelatorio identidade, QWidget* parent)
    : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::administracao(std::move(identidade)), parent)
{
    setObjectName(QStringLiteral("frm_relVORANEstatisticaAcesso"));
    setNomeFormulario(QStringLiteral("Estatística de acesso"));
    FSegNomeTela = QStringLiteral("FRM_REL_ESTATISTICAACESSO");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_REL_ESTATISTICAACESSO_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    adicionarPeriodo();
}

void Tfrm_relVORANEstatisticaAcesso::abrirFiltros()
{
    dtInicio->setDate(FAmbiente.db.getDataServidor());
    dtFinal->setDate(FAmbiente.db.getDataServidor());
}

std::optional<rp::Report> Tfrm_relVORANEstatisticaAcesso::montarRelatorio()
{
    const auto periodo = periodoFiltro();
    if (!periodo) return std::nullopt;
    auto linhas = std::make_shared<rp::MemoryRows>(
        QStringList{QStringLiteral("de_faixa"), QStringLiteral("nu_vezes"), QStringLiteral("vl_total")});
    for (const auto& f : rel::estatisticaAcesso(FAmbiente.db, *periodo)) linhas->append({f.deFaixa, f.nuVezes, f.vlTotal});

    rp::Report r = novoRelatorio(QStringLiteral("Estatística de acesso"));
    r.pageHeader.height = 6;
    r.pageHeader.text({0, 0, 190, 5}, "Período: " + rp::var(QStringLiteral("dh_periodoinicial"), QStringLiteral("dd/mm/yyyy"))
                                          + " a " + rp::var(QStringLiteral("dh_periodofinal"), QStringLiteral("dd/mm/yyyy")));
    rp::Section& s = r.addSection(linhas);
    const rp::TextStyle negrito{.bold = true};
    const rp::TextStyle negritoDir{.bold = true, .align = Qt::AlignRight};
    const rp::TextStyle dir{.align = Qt::AlignRight};
    s.columnHeader.height = 6;
    s.columnHeader.text({4, 0, 80, 5}, "Descrição", negrito);
    s.columnHeader.text({90, 0, 30, 5}, "Quantidade", negritoDir);
    s.columnHeader.text({125, 0, 35, 5}, "Valor", negritoDir);
    s.detail.height = 5;
    s.detail.text({4, 0, 80, 5}, rp::field(QStringLiteral("de_faixa")));
    s.detail.text({90, 0, 30, 5}, rp::field(QStringLiteral("nu_vezes"), QStringLiteral("#,##0")), dir);
    s.detail.text({125, 0, 35, 5}, rp::field(QStringLiteral("vl_total"), QStringLiteral("#,##0.00")), dir);
    s.footer.height = 8;
    s.footer.line({0, 1, 160, 0});
    s.footer.text({4, 2, 80, 5}, "Total:", negrito);
    s.footer.text({90, 2, 30, 5}, rp::sum(QStringLiteral("nu_vezes"), QStringLiteral("#,##0")), negritoDir);
    s.footer.text({125, 2, 35, 5}, rp::sum(QStringLiteral("vl_total")), negritoDir);
    return r;
}
