/*
 * Shows the filter tab for a period and an operator and turns it into the cash movement statement.
 * execute() reads the report head and runs the window; montarRelatorio() reads the filter, has
 * FRel compute the figures, keeps them in FDados and lays out the pages from them.
 */
#include "backoffice/reports/fm_relFINFechamentoCaixa.h"

#include "platform/ui/qt/editor_data.h"

#include <QGridLayout>

Tfrm_relFINFechamentoCaixa::Tfrm_relFINFechamentoCaixa(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho,
                                                       QWidget* parent)
    : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::cadastro(false), parent), FCabecalho(std::move(cabecalho)), FRel(ambiente.db)
{
    setObjectName(QStringLiteral("frm_relFINFechamentoCaixa"));
    setNomeFormulario(QStringLiteral("Demostrativo de movimentação"));
    FSegNomeTela = QStringLiteral("FRM_REL_CAIXAPORDIA");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_REL_CAIXAPORDIA_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    auto* grade = new QGridLayout(tabFiltro);
    filtroPeriodoOperador(grade);
    grade->setColumnStretch(2, 1);
    grade->setRowStretch(3, 1);
}

// An empty date becomes an invalid QDate, which is why montarRelatorio asks periodoFiltro first.
TFiltroPeriodoCaixa Tfrm_relFINFechamentoCaixa::filtro() const
{
    return {dtInicio->data().value_or(QDate()), dtFinal->data().value_or(QDate()), escolhaId(*cbxOperador), std::nullopt};
}

// When the period is refused, FDados keeps the figures of the run before.
std::optional<qv::report::Report> Tfrm_relFINFechamentoCaixa::montarRelatorio()
{
    if (!periodoFiltro()) return std::nullopt;
    const TFiltroPeriodoCaixa f = filtro();
    FDados = FRel.demonstrativo(f);
    return relatorioDemonstrativo(FCabecalho, textoEscolha(*cbxOperador), f.inicio, f.fim, FDados);
}

namespace fm_relFINFechamentoCaixa {

void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes)
{
    Tfrm_relFINFechamentoCaixa tela(ambiente, lerCabecalhoRelatorio(ambiente.db, funcoes));
    tela.execute();
}

}  // namespace fm_relFINFechamentoCaixa
