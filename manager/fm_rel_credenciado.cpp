/*
 * Lets the user choose a customer and a range of last-access dates, and lays out the contracts
 * found as a list closed by a count. The constructor builds the filter widgets, abrirFiltros gives
 * them their starting values, and montarRelatorio reads them into a filter, runs the query and
 * copies the result into rows held in memory. The report columns find their data by the field
 * names given to those rows, so both lists of names must agree.
 */
#include "manager/fm_rel_credenciado.h"

#include "core/un_dbfuncoesFIB.h"
#include "manager/rel_colunas.h"
#include "platform/report/row_source.h"
#include "platform/ui/qt/editor_data.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace rp = qv::report;
namespace rel = qv::relatorios;

Tfrm_rel_credenciado::Tfrm_rel_credenciado(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade,
                                           QWidget* parent)
    : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::administracao(std::move(identidade)), parent)
{
    setObjectName(QStringLiteral("frm_rel_credenciado"));
    setNomeFormulario(QStringLiteral("Relatório de Credenciado/Mensalista"));
    FSegNomeTela = QStringLiteral("FRM_REL_CREDENCIADO");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_REL_CREDENCIADO_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    cbxCredenciado = adicionarLista(QStringLiteral("cbxCredenciado"), QStringLiteral("Credenciado/Mensalista"),
                                    QStringLiteral("btnLimparCredenciado"));
    edtUltimoAcessoDe = campoData(QStringLiteral("edtUltimoAcessoDe"));
    edtUltimoAcessoAte = campoData(QStringLiteral("edtUltimoAcessoAte"));
    auto* linha = new QHBoxLayout();
    linha->addWidget(new QLabel(QStringLiteral("De"), tabFiltro));
    linha->addWidget(edtUltimoAcessoDe);
    linha->addWidget(new QLabel(QStringLiteral("Até"), tabFiltro));
    linha->addWidget(edtUltimoAcessoAte);
    linha->addStretch(1);
    filtros().addRow(QStringLiteral("Último Acesso"), linha);
}

void Tfrm_rel_credenciado::abrirFiltros()
{
    // The date is fetched once and used for both ends, so the range starts as a single day even if
    // midnight passes meanwhile.
    const QDate hoje = FAmbiente.db.getDataServidor();
    edtUltimoAcessoDe->setData(hoje);
    edtUltimoAcessoAte->setData(hoje);
    preencherLista(*cbxCredenciado, rel::listaCredenciados(FAmbiente.db));
}

std::optional<rp::Report> Tfrm_rel_credenciado::montarRelatorio()
{
    rel::TFiltroCredenciados filtro;
    // The dates are checked before they are read; a refusal ends here, before the query runs.
    if (!qv::ui::datasValidas({{edtUltimoAcessoDe, QStringLiteral("De")}, {edtUltimoAcessoAte, QStringLiteral("Até")}}))
        return std::nullopt;
    filtro.ultimoAcessoDe = data(edtUltimoAcessoDe);
    filtro.ultimoAcessoAte = data(edtUltimoAcessoAte);
    filtro.pessoa = escolhaChave(*cbxCredenciado);
    auto linhas = std::make_shared<rp::MemoryRows>(
        QStringList{QStringLiteral("NM_ENTIDADE"), QStringLiteral("VL_CONTRATO"), QStringLiteral("DH_EMISSAO"),
                    QStringLiteral("DT_INICIO"), QStringLiteral("DT_VALIDADE"), QStringLiteral("NU_ACESSOSSIMULTANEOS"),
                    QStringLiteral("DH_ULT_ACESSO")});
    // Values are appended by position and must follow the order of the names above: vlContrato
    // comes second because VL_CONTRATO does. NU_ACESSOSSIMULTANEOS travels in the rows although no
    // column below prints it.
    for (const auto& l : rel::credenciados(FAmbiente.db, filtro))
        linhas->append({l.nmEntidade, l.vlContrato, l.dhEmissao, l.dtInicio, l.dtValidade, l.nuAcessosSimultaneos,
                        l.dhUltAcesso});

    rp::Report r = novoRelatorio(QStringLiteral("Relatório de Credenciado/Mensalista"));
    // An end of the range without a date sets no variable here, because an empty optional must not
    // be dereferenced.
    if (filtro.ultimoAcessoDe) r.setVariable(QStringLiteral("dh_periodoinicial"), *filtro.ultimoAcessoDe);
    if (filtro.ultimoAcessoAte) r.setVariable(QStringLiteral("dh_periodofinal"), *filtro.ultimoAcessoAte);
    rp::Section& s = r.addSection(linhas);
    // Each entry begins with its left edge and its width: the first covers 0 to 62 and the second
    // starts at 63. The last ends at 166 + 24 = 190, the length of the footer line, so a wider
    // column means moving those after it.
    const qv::adm::TColunaRelatorio colunas[] = {
        {0, 62, QStringLiteral("Nome"), QStringLiteral("NM_ENTIDADE")},
        {63, 25, QStringLiteral("Emissão"), QStringLiteral("DH_EMISSAO"), QStringLiteral("dd/mm/yyyy")},
        {89, 20, QStringLiteral("Início"), QStringLiteral("DT_INICIO"), QStringLiteral("dd/mm/yyyy")},
        {110, 22, QStringLiteral("Valor"), QStringLiteral("VL_CONTRATO"), QStringLiteral("#,##0.00"), true},
        {135, 30, QStringLiteral("Últ. Acesso"), QStringLiteral("DH_ULT_ACESSO"), QStringLiteral("dd/mm/yyyy hh:nn")},
        {166, 24, QStringLiteral("Validade"), QStringLiteral("DT_VALIDADE"), QStringLiteral("dd/mm/yyyy")},
    };
    qv::adm::colunasRelatorio(s, colunas);
    // The text starts at 2 and is 5 high, so it ends at 7, inside the height of 8.
    s.footer.height = 8;
    s.footer.line({0, 1, 190, 0});
    s.footer.text({0, 2, 80, 5}, "Quant. Mensalistas: " + rp::count(), {.bold = true});
    return r;
}
