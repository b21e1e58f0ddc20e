/*
 * Offers a period, an operator and a product as filter and reports the billing per month from
 * them. montarRelatorio() queries once and keeps the rows in FLinhas; the pages and the worksheet
 * are both made from those rows. execute() builds the window with the report head and runs it.
 */
#include "backoffice/reports/fm_relVORANFaturamentoMes.h"

#include "services/un_RelExportacaoXLS.h"

#include <QComboBox>
#include "platform/ui/qt/editor_data.h"

#include <QGridLayout>
#include <QLabel>

Tfrm_relVORANFaturamentoMes::Tfrm_relVORANFaturamentoMes(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho,
                                                         QWidget* parent)
    : Tfrm_relLinhas(ambiente, std::move(cabecalho), parent), FRel(ambiente.db)
{
    setObjectName(QStringLiteral("frm_relVORANFaturamentoMes"));
    setNomeFormulario(QStringLiteral("Relatório de faturamento por mês"));
    FSegNomeTela = QStringLiteral("FRM_REL_FATPORMES");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_REL_FATPORMES_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    auto* grade = new QGridLayout(tabFiltro);
    filtroPeriodoOperador(grade);
    // The product goes in row 3, below the rows taken by filtroPeriodoOperador, and the empty row
    // 4 takes the spare height.
    grade->addWidget(new QLabel(QStringLiteral("Produto/Serviço"), tabFiltro), 3, 0);
    grade->addWidget(lista(cbxProduto, btnLimparProduto, QStringLiteral("Produto")), 3, 1);
    preencherLista(*cbxProduto, qv::relatorios::listaProdutos(FAmbiente.db));
    grade->setColumnStretch(2, 1);
    grade->setRowStretch(4, 1);
}

TFiltroPeriodoCaixa Tfrm_relVORANFaturamentoMes::filtro() const
{
    TFiltroPeriodoCaixa f{dtInicio->data().value_or(QDate()), dtFinal->data().value_or(QDate()), escolhaId(*cbxOperador), std::nullopt};
    // The operator comes with the braces above; the product is a field of its own, set afterwards.
    f.produto = escolhaId(*cbxProduto);
    return f;
}

std::optional<qv::report::Report> Tfrm_relVORANFaturamentoMes::montarRelatorio()
{
    if (!periodoFiltro()) return std::nullopt;
    const TFiltroPeriodoCaixa f = filtro();
    FLinhas = FRel.faturamentoMes(f);
    return relatorioFaturamentoMes(FCabecalho, textoEscolha(*cbxOperador), f.inicio, f.fim, FLinhas);
}

// Writes the rows of the last report built, without a new query.
void Tfrm_relVORANFaturamentoMes::gravarExcel(const QString& arquivo) { exportarFaturamentoMesXLS(arquivo, FLinhas); }

namespace fm_relVORANFaturamentoMes {

void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes)
{
    Tfrm_relVORANFaturamentoMes tela(ambiente, lerCabecalhoRelatorio(ambiente.db, funcoes));
    tela.execute();
}

}  // namespace fm_relVORANFaturamentoMes
