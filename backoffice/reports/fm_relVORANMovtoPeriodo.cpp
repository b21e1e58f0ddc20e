/*
 * Builds the filter tab of the access report, reads it into a TFiltroAcessoPeriodo and has FRel
 * fetch the matching stays. The vehicle and card lists depend on the chosen "Credenciado": a
 * choice there refills them and removing it empties and disables them. montarRelatorio() checks
 * the dates, keeps the rows in FLinhas and lays out the pages; gravarExcel() writes those same
 * rows, so it follows a report already built.
 */
#include "backoffice/reports/fm_relVORANMovtoPeriodo.h"

#include "core/un_dbfuncoesFIB.h"
#include "services/un_RelExportacaoXLS.h"

#include <QCheckBox>
#include <QComboBox>
#include "platform/ui/qt/editor_data.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The labels are made without a parent: Qt gives them one when the caller adds this layout to the
// grid of tabFiltro.
QHBoxLayout* deAte(QWidget* de, const QString& rotuloAte, QWidget* ate)
{
    auto* l = new QHBoxLayout();
    l->addWidget(new QLabel(QStringLiteral("De")));
    l->addWidget(de);
    l->addWidget(new QLabel(rotuloAte));
    l->addWidget(ate);
    l->addStretch(1);
    return l;
}

}  // namespace

Tfrm_relVORANMovtoPeriodo::Tfrm_relVORANMovtoPeriodo(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho,
                                                     QWidget* parent)
    : Tfrm_relLinhas(ambiente, std::move(cabecalho), parent), FRel(ambiente.db)
{
    setObjectName(QStringLiteral("frm_relVORANMovtoPeriodo"));
    setNomeFormulario(QStringLiteral("Relatótio de acessos"));
    FSegNomeTela = QStringLiteral("FRM_REL_ACESSO");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_FRM_REL_ACESSO_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};

    auto* grade = new QGridLayout(tabFiltro);
    int linha = 0;
    // linha is captured by reference and grows with each field, so the order of the calls below is
    // the order on screen.
    const auto adicionar = [&](const QString& rotulo, QWidget* w) {
        grade->addWidget(new QLabel(rotulo, tabFiltro), linha, 0);
        grade->addWidget(w, linha++, 1);
    };
    const auto adicionarLayout = [&](const QString& rotulo, QLayout* l) {
        grade->addWidget(new QLabel(rotulo, tabFiltro), linha, 0);
        grade->addLayout(l, linha++, 1);
    };
    adicionar(QStringLiteral("Credenciado"), lista(cbxCredenciado, btnLimparCredenciado, QStringLiteral("Credenciado")));
    adicionar(QStringLiteral("Veículo"), lista(cbxVeiculo, btnLimparVeiculo, QStringLiteral("Veiculo")));
    adicionar(QStringLiteral("Cartão"), lista(cbxCartao, btnLimparCartao, QStringLiteral("Cartao")));
    edtPlaca = new QLineEdit(tabFiltro);
    edtPlaca->setObjectName(QStringLiteral("edtPlaca"));
    edtPlaca->setMaxLength(8);
    edtPlaca->setMaximumWidth(120);
    adicionar(QStringLiteral("Placa"), edtPlaca);
    edtNumCartao = new QLineEdit(tabFiltro);
    edtNumCartao->setObjectName(QStringLiteral("edtNumCartao"));
    edtNumCartao->setMaximumWidth(160);
    adicionar(QStringLiteral("Núm. Cartão"), edtNumCartao);
    edtSaidaDe = campoData(QStringLiteral("edtSaidaDe"));
    edtSaidaAte = campoData(QStringLiteral("edtSaidaAte"));
    adicionarLayout(QStringLiteral("Data de saída"), deAte(edtSaidaDe, QStringLiteral("Até"), edtSaidaAte));
    edtEntradaDe = campoData(QStringLiteral("edtEntradaDe"));
    edtEntradaAte = campoData(QStringLiteral("edtEntradaAte"));
    adicionarLayout(QStringLiteral("Data de entrada"), deAte(edtEntradaDe, QStringLiteral("até"), edtEntradaAte));
    cbxGrupoAcesso = new QComboBox(tabFiltro);
    cbxGrupoAcesso->setObjectName(QStringLiteral("cbxGrupoAcesso"));
    // filtro() casts the position in this list to TGrupoAcesso, so the entries must stay in the
    // order of the enum's values.
    cbxGrupoAcesso->addItems({QStringLiteral("Todos"), QStringLiteral("Credenciado"), QStringLiteral("Rotativo")});
    cbxGrupoAcesso->setMaximumWidth(160);
    adicionar(QStringLiteral("Grupo de Acesso"), cbxGrupoAcesso);
    chkSomenteFaturamento = new QCheckBox(QStringLiteral("Listar somente com faturamento."), tabFiltro);
    chkSomenteFaturamento->setObjectName(QStringLiteral("chkSomenteFaturamento"));
    grade->addWidget(chkSomenteFaturamento, linha++, 1);
    edtFaturamentoDe = campoData(QStringLiteral("edtFaturamentoDe"));
    edtFaturamentoAte = campoData(QStringLiteral("edtFaturamentoAte"));
    adicionarLayout(QStringLiteral("Data de faturamento"), deAte(edtFaturamentoDe, QStringLiteral("até"), edtFaturamentoAte));
    adicionar(QStringLiteral("Produto/Serviço"), lista(cbxProduto, btnLimparProduto, QStringLiteral("Produto")));
    chkSomenteValidados = new QCheckBox(QStringLiteral("Listar somente validados no caixa."), tabFiltro);
    chkSomenteValidados->setObjectName(QStringLiteral("chkSomenteValidados"));
    grade->addWidget(chkSomenteValidados, linha++, 1);
    grade->setColumnStretch(2, 1);
    // linha is now one past the last field: twelve rows, 0 to 11, leave row 12 to take the spare
    // height.
    grade->setRowStretch(linha, 1);

    const QDate hoje = FAmbiente.db.getDataServidor();
    // Both exit bounds get the same day, so the window opens on the exits of one day instead of
    // the whole history.
    edtSaidaDe->setData(hoje);
    edtSaidaAte->setData(hoje);
    // The list is kept because the combo's position is later used as an index into it; the two
    // must be filled together and in the same order.
    FCredenciados = FRel.credenciados();
    preencherLista(*cbxCredenciado, FCredenciados);
    preencherLista(*cbxProduto, qv::relatorios::listaProdutos(FAmbiente.db));
    // No person is taken as chosen yet, so the two dependent lists start empty and disabled.
    limparCredenciado();

    // Connected only after the lists are filled, so filling them does not run these handlers. A Qt
    // combo reports -1 when nothing is selected, which is the case that clears.
    connect(cbxCredenciado, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0) limparCredenciado();
        else escolherCredenciado();
    });
}

// Fills the vehicle and card lists for the chosen person. A position outside FCredenciados changes
// nothing.
void Tfrm_relVORANMovtoPeriodo::escolherCredenciado()
{
    const int i = cbxCredenciado->currentIndex();
    if (i < 0 || i >= static_cast<int>(FCredenciados.size())) return;
    const std::int64_t pessoa = FCredenciados[static_cast<std::size_t>(i)].pessoa;
    preencherLista(*cbxVeiculo, FRel.veiculos(pessoa));
    preencherLista(*cbxCartao, FRel.cartoes(pessoa));
    // Each list is judged by itself: a person with two vehicles and no card gets the vehicle list
    // enabled and the card list disabled, along with its clear button.
    for (auto [combo, limpar] : {std::pair{cbxVeiculo, btnLimparVeiculo}, std::pair{cbxCartao, btnLimparCartao}}) {
        combo->setEnabled(combo->count() > 0);
        limpar->setEnabled(combo->count() > 0);
    }
}

// Undoes escolherCredenciado, so that no vehicle or card of a former person stays selectable.
void Tfrm_relVORANMovtoPeriodo::limparCredenciado()
{
    for (auto [combo, limpar] : {std::pair{cbxVeiculo, btnLimparVeiculo}, std::pair{cbxCartao, btnLimparCartao}}) {
        // An open popup is closed before the rows it shows are removed.
        combo->hidePopup();
        combo->clear();
        combo->setEnabled(false);
        limpar->setEnabled(false);
    }
}

TFiltroAcessoPeriodo Tfrm_relVORANMovtoPeriodo::filtro() const
{
    TFiltroAcessoPeriodo f;
    f.saidaDe = data(edtSaidaDe);
    f.saidaAte = data(edtSaidaAte);
    f.entradaDe = data(edtEntradaDe);
    f.entradaAte = data(edtEntradaAte);
    f.faturamentoDe = data(edtFaturamentoDe);
    f.faturamentoAte = data(edtFaturamentoAte);
    f.grupo = static_cast<TGrupoAcesso>(std::max(0, cbxGrupoAcesso->currentIndex()));
    f.somenteFaturamento = chkSomenteFaturamento->isChecked();
    f.somenteValidadosCaixa = chkSomenteValidados->isChecked();
    f.produto = escolhaId(*cbxProduto);
    f.placa = edtPlaca->text();
    f.numCartao = edtNumCartao->text();
    // Vehicle and card are read only under a valid person, since their lists belong to that
    // person. Without one, the three fields stay as the filter's defaults.
    const int i = cbxCredenciado->currentIndex();
    if (i >= 0 && i < static_cast<int>(FCredenciados.size())) {
        f.pessoa = FCredenciados[static_cast<std::size_t>(i)].pessoa;
        // Card and vehicle go into the filter as the text shown, not as an id. They are separate
        // from numCartao and placa, which carry what was typed by hand.
        if (cbxCartao->currentIndex() >= 0) f.cartaoCredenciado = cbxCartao->currentText();
        if (cbxVeiculo->currentIndex() >= 0) f.placaCredenciado = cbxVeiculo->currentText();
    }
    return f;
}

std::optional<qv::report::Report> Tfrm_relVORANMovtoPeriodo::montarRelatorio()
{
    // Emptied before the dates are checked, so that after a refused date gravarExcel does not find
    // the rows of an earlier filter.
    FLinhas.clear();
    // A date that is no date would drop its bound and widen the report.
    if (!qv::ui::datasValidas({{edtSaidaDe, QStringLiteral("Data de saída (de)")},
                               {edtSaidaAte, QStringLiteral("Data de saída (até)")},
                               {edtEntradaDe, QStringLiteral("Data de entrada (de)")},
                               {edtEntradaAte, QStringLiteral("Data de entrada (até)")},
                               {edtFaturamentoDe, QStringLiteral("Data de faturamento (de)")},
                               {edtFaturamentoAte, QStringLiteral("Data de faturamento (até)")}}))
        return std::nullopt;
    FLinhas = FRel.linhas(filtro());
    // Gives the text of a date only when the field holds one, so the period printed in the head
    // matches the bounds used by the query.
    const auto texto = [](const qv::ui::EditorData* e) { return data(e) ? e->text() : QString(); };
    TFiltrosTextoAcesso textos;
    textos.periodoSaida = textoPeriodoFiltro(texto(edtSaidaDe), texto(edtSaidaAte));
    textos.periodoEntrada = textoPeriodoFiltro(texto(edtEntradaDe), texto(edtEntradaAte));
    // The names stay empty when nothing is selected, and the head is printed from these texts
    // alone.
    if (cbxCredenciado->currentIndex() >= 0) textos.nmCredenciado = cbxCredenciado->currentText();
    if (cbxProduto->currentIndex() >= 0) textos.nmProduto = cbxProduto->currentText();
    return relatorioAcessoPeriodo(FCabecalho, textos, FLinhas);
}

// Exports what the last montarRelatorio left in FLinhas; changes made to the filter since then are
// not in the worksheet.
void Tfrm_relVORANMovtoPeriodo::gravarExcel(const QString& arquivo) { exportarAcessosXLS(arquivo, FLinhas); }

namespace fm_relVORANMovtoPeriodo {

void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes)
{
    Tfrm_relVORANMovtoPeriodo tela(ambiente, lerCabecalhoRelatorio(ambiente.db, funcoes));
    tela.execute();
}

}  // namespace fm_relVORANMovtoPeriodo
