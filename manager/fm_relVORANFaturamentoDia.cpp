#include "manager/fm_relVORANFaturamentoDia.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "manager/rel_colunas.h"
#include "platform/report/row_source.h"
#include "platform/ui/msgbox.h"
#include "services/un_XLSExport.h"

#include <QComboBox>
#include "platform/ui/qt/editor_data.h"

#include <QFileDialog>
#include <QPushButton>

namespace rp = qv::report;
namespace rel = qv::relatorios;

Tfrm_relVORANFaturamentoDia::Tfrm_relVORANFaturamentoDia(const TAmbienteCadastro& ambiente,
                                                         TIdentidadeRelatorio identidade, QWidget* parent)
    : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::administracao(std::move(identidade)), parent)
{
    setObjectName(QStringLiteral("frm_relVORANFaturamentoDia"));
    setNomeFormulario(QStringLiteral("Relatório de faturamento por dia"));
    FSegNomeTela = QStringLiteral("FRM_REL_FATPORDIA");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_REL_FATPORDIA_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    adicionarPeriodo();
    cbxOperador = adicionarLista(QStringLiteral("cbxOperador"), QStringLiteral("Operador"), QStringLiteral("btnLimparOperador"));
    cbxProduto = adicionarLista(QStringLiteral("cbxProduto"), QStringLiteral("Produto/Serviço"), QStringLiteral("btnLimparProduto"));
    btnExcel = adicionarBotaoTop(QStringLiteral("btnExcel"), QStringLiteral("Excel"));
    connect(btnExcel, &QPushButton::clicked, this, [this] { exportarXLS(); });
}

void Tfrm_relVORANFaturamentoDia::abrirFiltros()
{
    dtInicio->setData(FAmbiente.db.getDataServidor());
    dtFinal->setData(FAmbiente.db.getDataServidor());
    preencherLista(*cbxOperador, rel::listaOperadores(FAmbiente.db));
    preencherLista(*cbxProduto, rel::listaProdutos(FAmbiente.db));
}

std::optional<rp::Report> Tfrm_relVORANFaturamentoDia::montarRelatorio()
{
    FLinhas.clear();
    const auto periodo = periodoFiltro();
    if (!periodo) return std::nullopt;
    FLinhas = rel::faturamentoPorDia(FAmbiente.db, {*periodo, escolhaId(*cbxOperador), escolhaId(*cbxProduto)});

    auto linhas = std::make_shared<rp::MemoryRows>(QStringList{QStringLiteral("DT_FATURAMENTO"), QStringLiteral("NM_PRODUTO"),
                                                               QStringLiteral("VL_QTDE"), QStringLiteral("VL_CP"),
                                                               QStringLiteral("VL_AVULSO"), QStringLiteral("VL_TOTAL")});
    for (const auto& l : FLinhas) linhas->append({l.dtFaturamento, l.nmProduto, l.vlQtde, l.vlCp, l.vlAvulso, l.vlTotal});

    rp::Report r = novoRelatorio(QStringLiteral("Faturamento por dia"));
    r.setVariable(QStringLiteral("de_operador"), textoEscolha(*cbxOperador));
    qv::adm::cabecalhoPagina(r, qv::adm::textoPeriodo() + "    Operador: " + rp::var(QStringLiteral("de_operador")));
    const auto colunas = [](rp::Band& b, const rp::Expr& d, const rp::Expr& q, const rp::Expr& cp, const rp::Expr& av,
                            const rp::Expr& t, bool negrito) {
        const rp::TextStyle esq{.bold = negrito};
        const rp::TextStyle dir{.bold = negrito, .align = Qt::AlignRight};
        b.text({4, 0, 86, 5}, d, esq);
        b.text({90, 0, 20, 5}, q, dir);
        b.text({110, 0, 26, 5}, cp, dir);
        b.text({136, 0, 26, 5}, av, dir);
        b.text({162, 0, 28, 5}, t, dir);
    };
    rp::Section& s = r.addSection(linhas);
    rp::Group& dia = s.addGroup(QStringLiteral("DT_FATURAMENTO"));
    dia.header.height = 12;
    dia.header.text({0, 1, 80, 5}, "Dia: " + rp::field(QStringLiteral("DT_FATURAMENTO"), QStringLiteral("dd/mm/yyyy")),
                    {.pointSize = 9, .bold = true});
    rp::Band cabecalho;
    colunas(cabecalho, "Descrição", "Qtde", "PÓS", "Avulso", "Total", true);
    for (rp::Item item : cabecalho.items) {
        item.rect.translate(0, 6);
        dia.header.items.push_back(item);
    }
    s.detail.height = 5;
    colunas(s.detail, rp::field(QStringLiteral("NM_PRODUTO")), rp::field(QStringLiteral("VL_QTDE"), QStringLiteral("#,##0.##")),
            rp::field(QStringLiteral("VL_CP"), QStringLiteral("#,##0.00")),
            rp::field(QStringLiteral("VL_AVULSO"), QStringLiteral("#,##0.00")),
            rp::field(QStringLiteral("VL_TOTAL"), QStringLiteral("#,##0.00")), false);
    dia.footer.height = 7;
    colunas(dia.footer, "Total do dia:", rp::sum(QStringLiteral("VL_QTDE"), QStringLiteral("#,##0.##")),
            rp::sum(QStringLiteral("VL_CP")), rp::sum(QStringLiteral("VL_AVULSO")), rp::sum(QStringLiteral("VL_TOTAL")), true);
    r.summary.height = 8;
    r.summary.line({0, 1, 190, 0});
    rp::Band total;
    colunas(total, "Total geral:", rp::sum(QStringLiteral("VL_QTDE"), QStringLiteral("#,##0.##")),
            rp::sum(QStringLiteral("VL_CP")), rp::sum(QStringLiteral("VL_AVULSO")), rp::sum(QStringLiteral("VL_TOTAL")), true);
    for (rp::Item item : total.items) {
        item.rect.translate(0, 2);
        r.summary.items.push_back(item);
    }
    return r;
}

void Tfrm_relVORANFaturamentoDia::exportarXLS()
{
    if (FLinhas.empty()) return;
    const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar para Excel"), QString(),
                                                         QStringLiteral("Excel (*.xls)"));
    if (arquivo.trimmed().isEmpty()) return;
    exportarXLS(arquivo.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ? arquivo : arquivo + QStringLiteral(".xls"));
}

bool Tfrm_relVORANFaturamentoDia::exportarXLS(const QString& arquivo)
{
    try {
        switch (rel::exportarFaturamentoDiaXLS(FLinhas, arquivo)) {
        case rel::TExportacaoXLS::Gravada:
            return true;
        case rel::TExportacaoXLS::SemLinhas:
            return false;
        case rel::TExportacaoXLS::LinhasDemais:
            qv::ui::showMessage(qv::ui::MsgKind::Warning, qv::ui::MsgButtons::Ok,
                                rel::mensagemLinhasDemais(rel::linhasPlanilhaFaturamentoDia(FLinhas)));
            return false;
        }
    } catch (const qv::XlsWriteError& e) {
        qv::ui::showMessage(qv::ui::MsgKind::Error, qv::ui::MsgButtons::Ok, qv::textoFalha(e));
    }
    return false;
}
