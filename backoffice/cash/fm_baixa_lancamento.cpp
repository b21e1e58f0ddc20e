/*
 * Collects the payments that settle one amount. FGrade holds the payments and their arithmetic,
 * and the widgets are only a view that mostrar() redraws from it. adicionar() turns the chosen
 * method and typed value into an entry in FGrade, and baixar() accepts the window once nothing is
 * pending. The free functions at the end run the window and hand the payments back to the caller
 * only when it was settled.
 */
#include "backoffice/cash/fm_baixa_lancamento.h"

#include "backoffice/framework/rodape_botoes.h"
#include "backoffice/framework/texto_moeda.h"
#include "core/un_funcoes.h"
#include "services/un_SaidaTerminal.h"
#include "services/un_TextoFechamentoCaixa.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// For labels only. The "Valor" field is filled without the prefix, since its text is read back as
// an amount.
QString reais(qv::Currency v) { return QStringLiteral("R$ ") + formatarValor(v); }

}  // namespace

// The methods are moved into FFormas and the amount goes to FGrade, which keeps it for the life of
// the window. UpToPending is the rule applied to methods that give no change.
Tfrm_Baixa_Lancamento::Tfrm_Baixa_Lancamento(TAmbienteCadastro& ambiente, std::vector<qv::PaymentMethod> formas,
                                             qv::Currency valorReceber, QWidget* parent)
    : Tfrm_FormBasico(ambiente.seguranca, ambiente.nomeSistema, parent),
      FFormas(std::move(formas)),
      FGrade(valorReceber, qv::PaymentGrid::NoChangeRule::UpToPending),
      lblValorReceber(new QLabel(reais(valorReceber), pnlCliente)),
      cbxFormaPagamento(new QComboBox(pnlCliente)),
      edtValor(new QLineEdit(pnlCliente)),
      btnAdicionar(botaoAcao(QStringLiteral("btnAdicionar"), QStringLiteral("Adicionar"), pnlCliente)),
      grdPagamentos(new QTableWidget(0, 2, pnlCliente)),
      lblTotal(new QLabel(pnlCliente)),
      lblTroco(new QLabel(pnlCliente)),
      btnBaixar(botaoAcao(QStringLiteral("btnBaixar"), QStringLiteral("Baixar"), pnlCliente)),
      btnCancelar(botaoAcao(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), pnlCliente))
{
    setObjectName(QStringLiteral("frm_Baixa_Lancamento"));
    FSegNomeTela = QStringLiteral("FRM_CAD_FINLANCAMENTO");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_CAD_FINLANCAMENTO_BAIXA_NOVO");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    setNomeFormulario(QStringLiteral("Baixa de lançamento Financiero."));

    lblValorReceber->setObjectName(QStringLiteral("lblValorReceber"));
    lblValorReceber->setStyleSheet(QStringLiteral("QLabel { font-size: 16pt; font-weight: bold; }"));
    cbxFormaPagamento->setObjectName(QStringLiteral("cbxFormaPagamento"));
    // Items are added in the order of FFormas, so a combo index is also an index into that vector;
    // adicionar() depends on this.
    for (const qv::PaymentMethod& f : FFormas) cbxFormaPagamento->addItem(f.descricao);
    // Starts on the method whose id is 1, wherever it sits: with ids 3, 1, 2 the index becomes 1.
    // If no method has that id, the combo stays on its first item.
    for (std::size_t i = 0; i < FFormas.size(); ++i)
        if (FFormas[i].id == 1) cbxFormaPagamento->setCurrentIndex(static_cast<int>(i));
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight);
    grdPagamentos->setObjectName(QStringLiteral("grdPagamentos"));
    grdPagamentos->setHorizontalHeaderLabels({QStringLiteral("Forma Pagamento"), QStringLiteral("Valor")});
    grdPagamentos->verticalHeader()->hide();
    grdPagamentos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPagamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTroco->setObjectName(QStringLiteral("lblTroco"));
    for (QLabel* l : {lblTotal, lblTroco}) {
        l->setMinimumWidth(120);
        l->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    }

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Valor a Receber"), lblValorReceber);
    campos->addRow(QStringLiteral("Forma Pagamento"), cbxFormaPagamento);
    auto* linhaValor = new QHBoxLayout;
    linhaValor->addWidget(edtValor, 1);
    linhaValor->addWidget(btnAdicionar);
    campos->addRow(QStringLiteral("Valor"), linhaValor);
    auto* totais = new QHBoxLayout;
    totais->addWidget(new QLabel(QStringLiteral("Total:"), pnlCliente));
    totais->addWidget(lblTotal);
    totais->addSpacing(24);
    totais->addWidget(new QLabel(QStringLiteral("Troco:"), pnlCliente));
    totais->addWidget(lblTroco);
    totais->addStretch(1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnBaixar);
    auto* conteudo = new QVBoxLayout;
    conteudo->setContentsMargins(10, 10, 10, 10);
    conteudo->addLayout(campos);
    conteudo->addWidget(grdPagamentos, 1);
    conteudo->addLayout(totais);
    conteudo->addLayout(botoes);
    layoutCliente->addLayout(conteudo);

    // Enter would normally press this button from the input fields too; keyPressEvent() takes the
    // key first when the method or the value has the focus.
    btnBaixar->setDefault(true);
    connect(btnAdicionar, &QPushButton::clicked, this, &Tfrm_Baixa_Lancamento::adicionar);
    connect(btnBaixar, &QPushButton::clicked, this, &Tfrm_Baixa_Lancamento::baixar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The first draw puts the pending amount in "Valor", so one payment of the whole needs no
    // typing. It has to come after the widgets are set up.
    mostrar();
    resize(460, 380);
}

void Tfrm_Baixa_Lancamento::keyPressEvent(QKeyEvent* event)
{
    // Enter on the method moves to the value; in the value it adds the payment, and once the
    // focus is on "Baixar" (nothing left to pay) the next Enter settles.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && cbxFormaPagamento->hasFocus()) {
        edtValor->setFocus();
        // With the suggested amount selected, typing replaces it instead of adding digits to it.
        edtValor->selectAll();
        return;
    }
    // Returning without the base class keeps this Enter from also acting as the dialog's default
    // button.
    if (enter && edtValor->hasFocus()) {
        adicionar();
        return;
    }
    Tfrm_FormBasico::keyPressEvent(event);
}

// Checks the method, then the text, then lets FGrade judge the payment. Each refusal returns
// before mostrar(), so the typed text stays in the field to be corrected.
void Tfrm_Baixa_Lancamento::adicionar()
{
    const int indice = cbxFormaPagamento->currentIndex();
    // The index is -1 when the list of methods is empty; the check keeps it from being used on
    // FFormas below.
    if (indice < 0 || indice >= static_cast<int>(FFormas.size())) {
        TFuncoes::msgAvisoOK(QStringLiteral("Informe a forma de pagamento."));
        cbxFormaPagamento->setFocus();
        return;
    }
    const QString texto = edtValor->text().trimmed();
    // An empty field is not treated as a reading error: it goes on as a default amount, and FGrade
    // decides whether to take it.
    const qv::TLeituraMoeda lido =
        texto.isEmpty() ? qv::TLeituraMoeda{qv::Currency(), qv::TRecusaMoeda::Nenhuma} : qv::lerMoedaDigitada(texto, true);
    if (!lido.valor) {
        TFuncoes::msgAvisoOK(qv::msgValorPagamento(texto, lido.recusa));
        edtValor->setFocus();
        return;
    }
    // FGrade applies the rules of the method here, so its answer has to be tested before the
    // screen is redrawn.
    const auto resultado = FGrade.enter(FFormas[static_cast<std::size_t>(indice)], *lido.valor);
    if (qv::PaymentGrid::refused(resultado)) {
        TFuncoes::msgAvisoOK(qv::PaymentGrid::refusalText(resultado));
        edtValor->setFocus();
        return;
    }
    // Redrawing also puts the new remainder in "Valor". With 100.00 to receive and 60.00 entered,
    // the field shows 40.00 and the focus returns to the method; entering those 40.00 leaves
    // nothing pending and the focus goes to "Baixar".
    mostrar();
    if (FGrade.pending().isZero())
        btnBaixar->setFocus();
    else
        cbxFormaPagamento->setFocus();
}

// Checks the pending amount itself because the button is never disabled and can be pressed at any
// time.
void Tfrm_Baixa_Lancamento::baixar()
{
    if (!FGrade.pending().isZero()) {
        TFuncoes::msgAvisoOK(QStringLiteral("o Valor recebido é menor que o a receber."));
        edtValor->setFocus();
        return;
    }
    // Set only here, past the check, so the callers can tell a settled window from one closed in
    // another way.
    FBaixado = true;
    accept();
}

// Rebuilds the whole view from FGrade. It overwrites "Valor", so calling it before an entry is
// accepted would lose what the user typed.
void Tfrm_Baixa_Lancamento::mostrar()
{
    // The rows must exist before the loop, since setItem() does not create them. The table owns
    // the items it is given and deletes those they replace.
    grdPagamentos->setRowCount(static_cast<int>(FGrade.rows().size()));
    int linha = 0;
    for (const qv::PaymentRow& p : FGrade.rows()) {
        grdPagamentos->setItem(linha, 0, new QTableWidgetItem(p.descricao));
        auto* valor = new QTableWidgetItem(formatarValor(p.valor));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdPagamentos->setItem(linha, 1, valor);
        ++linha;
    }
    lblTotal->setText(reais(FGrade.kept()));
    lblTroco->setText(reais(FGrade.change()));
    edtValor->setText(formatarValor(FGrade.pending()));
    edtValor->selectAll();
}

namespace fm_baixa_lancamento {

// Reads the payment methods from the database on each call and opens the window without a parent.
bool baixar(TAmbienteCadastro& ambiente, qv::PaymentGrid& pagamentos, qv::Currency valorReceber)
{
    return baixarComFormas(ambiente, qv::terminal::TConsultaSaida(ambiente.db).formasPagamento(), pagamentos,
                           valorReceber, nullptr);
}

// Blocks until the window closes. On a cancel `pagamentos` is left exactly as the caller passed
// it.
bool baixarComFormas(TAmbienteCadastro& ambiente, std::vector<qv::PaymentMethod> formas, qv::PaymentGrid& pagamentos,
            qv::Currency valorReceber, QWidget* parent)
{
    Tfrm_Baixa_Lancamento janela(ambiente, std::move(formas), valorReceber, parent);
    janela.exec();
    if (!janela.baixado()) return false;
    // Copied while the window still exists: pagamentos() returns a reference to its member, which
    // ends with this function.
    pagamentos = janela.pagamentos();
    return true;
}

}  // namespace fm_baixa_lancamento
