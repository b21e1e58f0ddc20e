/*
 * Puts one operator register on screen and runs what can be done with it: closing, printing,
 * previewing, and keeping its notes. carregar() is the centre: it reads the register and its
 * figures through FFechamento into FCaixa, FFiguras and FCaixaAberto, then redraws the widgets and
 * sets the buttons from them. The actions check that shared state before doing anything, and after
 * a change they reload through carregar() instead of patching the screen. The printed text and the
 * page report are built from the state already loaded, without another read of the figures, so a
 * register has to be loaded before they hold anything.
 */
#include "backoffice/cash/fm_FechamentoCaixa.h"

#include "backoffice/cash/grades_fechamento.h"
#include "backoffice/framework/dlg_VisualizarRelatorio.h"
#include "core/App.h"
#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/escpos/erro.h"
#include "platform/escpos/impressora.h"
#include "platform/fb/statement.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/busy_cursor.h"
#include "services/un_CaixaOperador.h"
#include "services/un_EmpresaRecibo.h"
#include "services/un_TravaCaixa.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using qv::fechamento::grade;
using qv::fechamento::pagina;
using qv::fechamento::preencher;

// Shared by the opening and closing labels and the notes grid. The printed text takes its dates
// from those labels, so a change here reaches the paper too.
const QString kFormatoDataHora = QStringLiteral("dd/MM/yyyy hh:mm:ss");
const QString kMsgAutomaticaExcluir = QStringLiteral("Está é uma mensagem gerada pelo sistema e não pode ser excluido.");
const QString kMsgAutomaticaAlterar = QStringLiteral("Está é uma mensagem gerada pelo sistema e não pode ser alterada.");

// Only an explicit Yes counts; whatever else the message box returns is taken as a refusal.
bool confirmar(const QString& pergunta)
{
    return qv::ui::showMessage(qv::ui::MsgKind::Confirmation, qv::ui::MsgButtons::YesNo, pergunta) == qv::ui::mrYes;
}

}  // namespace

// Builds the window without a register: until abrirCaixa() runs, FCaixaAberto is false and the
// actions that depend on an open register return at once.
Tfrm_FechamentoCaixa::Tfrm_FechamentoCaixa(const TAmbienteCadastro& ambiente, qv::escpos::Impressora* impressora,
                                           TTelasFechamentoCaixa telas, QWidget* parent)
    : Tfrm_FormBasicoBotoes(ambiente.seguranca, ambiente.nomeSistema, parent),
      FAmbiente(ambiente),
      FImpressora(impressora),
      FTelas(std::move(telas)),
      FFechamento(ambiente.db)
{
    setObjectName(QStringLiteral("frm_FechamentoCaixa"));
    setNomeFormulario(QStringLiteral("Fechamento de caixa"));
    FSegNomeTela = QStringLiteral("FRM_CAIXA_OPERADOR");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_CAIXA_OPERADOR_ABRIR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar, QStringLiteral("FN_CAIXA_OPERADOR_FECHAR")};
    montarTela();

    // Read once per window, for the heads of the printed text and of the page report; carregar()
    // does not refresh it.
    FEmpresa = lerEmpresaRecibo(FAmbiente.db, TApp::EmpresaID());
}

// Creates the widgets and connects them. The pointers declared in the header have no initial
// value, so this must run before anything that touches them, carregar() included.
void Tfrm_FechamentoCaixa::montarTela()
{
    btnFecharCaixa = adicionarBotaoTop(QStringLiteral("btnFecharCaixa"), QStringLiteral("Fechar caixa"));
    btnImprimir = adicionarBotaoTop(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"));
    btnVisualizar = adicionarBotaoTop(QStringLiteral("btnVisualizar"), QStringLiteral("Visualizar"));
    btnVisualizar->setToolTip(QStringLiteral("Visualizar relatório"));
    actLancarAcesso = popMenu().addAction(QStringLiteral("Lançar Acesso"));
    actLancarAcesso->setObjectName(QStringLiteral("actLancarAcesso"));
    atualizarMaisOpcoes();

    // The labels are handed over by address and filled in by the call, so they are usable only
    // after it returns.
    pgcDados = qv::fechamento::cabecalhoComPaginas(
        pnlConteudo, {{QStringLiteral("Operador:"), QStringLiteral("lblOperador"), &lblOperador},
                      {QStringLiteral("Abertura:"), QStringLiteral("lblAbertura"), &lblAbertura},
                      {QStringLiteral("Fechamento:"), QStringLiteral("lblFechamento"), &lblFechamento}});

    // "Caixa": accounts, totals, payment methods.
    FPgContas = qv::fechamento::paginaContas(pagina(pgcDados, QStringLiteral("tabCaixa"), QStringLiteral("Caixa")), true);

    // "Faturamento": billing per kind, its totals, payers.
    FPgFaturamento = qv::fechamento::paginaFaturamento(
        pagina(pgcDados, QStringLiteral("tabFaturamento"), QStringLiteral("Faturamento")),
        {QStringLiteral("Descrição"), QStringLiteral("Tipo"), QStringLiteral("Qtde"), QStringLiteral("Valor")});

    // "Anotações".
    QWidget* tabAnotacoes = pagina(pgcDados, QStringLiteral("tabAnotacoes"), QStringLiteral("Anotações"));
    auto* lNotas = new QGridLayout(tabAnotacoes);
    grdAnotacoes = grade(tabAnotacoes, QStringLiteral("grdAnotacoes"), {QStringLiteral("Data"), QStringLiteral("Auto")});
    memAnotacao = new QPlainTextEdit(tabAnotacoes);
    memAnotacao->setObjectName(QStringLiteral("memAnotacao"));
    memAnotacao->setReadOnly(true);
    btnNovaAnotacao = new QPushButton(QStringLiteral("Novo"), tabAnotacoes);
    btnNovaAnotacao->setObjectName(QStringLiteral("btnNovaAnotacao"));
    btnExcluirAnotacao = new QPushButton(QStringLiteral("Excluir"), tabAnotacoes);
    btnExcluirAnotacao->setObjectName(QStringLiteral("btnExcluirAnotacao"));
    auto* botoes = new QHBoxLayout();
    botoes->addWidget(btnNovaAnotacao);
    botoes->addWidget(btnExcluirAnotacao);
    botoes->addStretch(1);
    lNotas->addLayout(botoes, 0, 0, 1, 2);
    lNotas->addWidget(grdAnotacoes, 1, 0);
    lNotas->addWidget(memAnotacao, 1, 1);

    connect(btnFecharCaixa, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::fecharCaixa);
    connect(btnImprimir, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::imprimir);
    connect(btnVisualizar, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::visualizar);
    connect(btnNovaAnotacao, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::novaAnotacao);
    connect(btnExcluirAnotacao, &QPushButton::clicked, this, &Tfrm_FechamentoCaixa::excluirAnotacao);
    connect(grdAnotacoes, &QTableWidget::cellDoubleClicked, this, &Tfrm_FechamentoCaixa::alterarAnotacao);
    // The memo follows the selected row but takes its text from FFiguras, not from the grid.
    // FFiguras must therefore already hold the new notes when the grid is refilled, since that can
    // move the current cell and fire this handler.
    connect(grdAnotacoes, &QTableWidget::currentCellChanged, this, [this] {
        const auto nota = anotacaoSelecionada();
        memAnotacao->setPlainText(nota ? nota->txObservacao : QString());
    });
    connect(actLancarAcesso, &QAction::triggered, this, &Tfrm_FechamentoCaixa::lancarAcesso);
    resize(900, 600);
}

void Tfrm_FechamentoCaixa::execute(const QString& prCodCaixa)
{
    abrirCaixa(prCodCaixa);
    exec();
}

// The trimmed key is kept in FCodCaixa because later reloads, and the note and access screens, use
// it again.
void Tfrm_FechamentoCaixa::abrirCaixa(const QString& prCodCaixa)
{
    FCodCaixa = prCodCaixa.trimmed();
    carregar();
}

// Rereads everything from the database and goes back to the first tab. The old register and
// figures are dropped first, so a key that is empty, unreadable or unknown leaves a blank screen
// with the actions disabled, not the previous register's values.
void Tfrm_FechamentoCaixa::carregar()
{
    pgcDados->setCurrentIndex(0);
    FCaixa.reset();
    FFiguras = {};
    if (const auto id = qv::textToKey(FCodCaixa)) {
        FCaixa = FFechamento.caixaOperador(*id);
        if (FCaixa) FFiguras = FFechamento.figuras(TEscopoCaixa::caixaOperador(*id));
    }
    // With no register found this is false, which disables the same buttons as a closed register
    // does.
    FCaixaAberto = FCaixa && FCaixa->aberto();
    mostrarFiguras();
    atualizarEstado();
}

// Draws from FCaixa and FFiguras alone; both must be set beforehand. A missing register, or one
// not closed yet, gives empty labels.
void Tfrm_FechamentoCaixa::mostrarFiguras()
{
    lblOperador->setText(FCaixa ? FCaixa->operador : QString());
    lblAbertura->setText(FCaixa ? FCaixa->abertura.toString(kFormatoDataHora) : QString());
    lblFechamento->setText(FCaixa && FCaixa->fechamento ? FCaixa->fechamento->toString(kFormatoDataHora) : QString());
    qv::fechamento::mostrar(FPgContas, FFiguras);
    qv::fechamento::mostrarTotais(FPgFaturamento, FFiguras);

    // The cells follow the four billing columns named in montarTela(): description, kind,
    // quantity, value. Reordering one side means reordering the other.
    std::vector<qv::fechamento::LinhaGrade> linhas;
    for (const auto& f : FFiguras.faturamento) {
        linhas.push_back({{f.deTabelaPreco, false}, {f.tipo, false}, {formatarQuantidade(f.vlQtde), true}, {formatarValor(f.vlTotal), true}});
    }
    preencher(FPgFaturamento.faturamento, linhas);
    linhas.clear();
    // One row per note, in the order of FFiguras.anotacoes. anotacaoSelecionada() uses the row
    // number as the index into that vector, so sorting or filtering the grid would make it pick
    // the wrong note.
    for (const auto& a : FFiguras.anotacoes) {
        linhas.push_back({{a.dhObservacao.toString(kFormatoDataHora), false}, {a.automatico ? QStringLiteral("✔") : QString(), false}});
    }
    preencher(grdAnotacoes, linhas);
    // Without notes there is no row to select, so the memo is emptied directly.
    if (!FFiguras.anotacoes.empty()) grdAnotacoes->setCurrentCell(0, 0);
    else memAnotacao->clear();
}

// Printing and previewing are left out on purpose of scope: they stay available for a closed
// register. Editing a note starts from a double click, which no button state blocks, so
// alterarAnotacao() checks FCaixaAberto itself.
void Tfrm_FechamentoCaixa::atualizarEstado()
{
    btnFecharCaixa->setEnabled(FCaixaAberto);
    btnNovaAnotacao->setEnabled(FCaixaAberto);
    btnExcluirAnotacao->setEnabled(FCaixaAberto);
    actLancarAcesso->setEnabled(FCaixaAberto);
}

// Gives a copy of the note, so the caller's value survives a carregar() that replaces FFiguras.
// The current row is -1 when nothing is selected, which yields nullopt.
std::optional<TAnotacaoFechamento> Tfrm_FechamentoCaixa::anotacaoSelecionada() const
{
    const int linha = grdAnotacoes->currentRow();
    if (linha < 0 || linha >= static_cast<int>(FFiguras.anotacoes.size())) return std::nullopt;
    return FFiguras.anotacoes[static_cast<std::size_t>(linha)];
}

// Checks run from cheapest to most intrusive: the loaded state, the user's permission, the
// register still being in the database, then the question. Declining at any of them changes
// nothing.
void Tfrm_FechamentoCaixa::fecharCaixa()
{
    if (!FCaixaAberto || !FCaixa) return;
    if (!validarFuncao(QStringLiteral("FN_CAIXA_OPERADOR_FECHAR"))) return;
    // Tests only that the register can still be found. One closed meanwhile at another station
    // gets past this line and is caught by the JaFechado result below.
    if (!FFechamento.caixaOperador(FCaixa->id)) return;
    if (!confirmar(QStringLiteral("Confirma o fechamento do caixa?"))) return;
    const auto resultado = FFechamento.fechar(FCaixa->id);
    if (resultado.resultado == TFechamentoCaixa::Resultado::JaFechado)
        TFuncoes::msgAvisoOK(QStringLiteral("Este caixa já foi fechado em outra estação. Os valores serão recarregados."));
    else if (resultado.resultado == TFechamentoCaixa::Resultado::EmUso)
        TFuncoes::msgAvisoOK(qv::caixa::kMsgCaixaEmUso);
    else if (resultado.gravadoAposQueda)
        TFuncoes::msgAvisoOK(TFalhaBanco::kMsgOperacaoGravada);
    // Reached after every outcome of the attempt, so the screen shows what the database now holds,
    // whether this station closed the register, another did, or it was in use.
    carregar();
}

// Operator and dates come from the labels and the figures from FFiguras, so the text matches the
// screen. Without a printer the width falls back to 48 columns, which still lets the text be
// produced.
QString Tfrm_FechamentoCaixa::textoImpressao()
{
    TCabecalhoFechamento cab = qv::fechamento::cabecalhoTexto(FEmpresa, FAmbiente.db, lblAbertura, lblFechamento);
    cab.operador = lblOperador->text();
    return textoFechamentoCaixa(cab, FFiguras, FImpressora ? FImpressora->colunas() : 48);
}

void Tfrm_FechamentoCaixa::imprimir()
{
    // The button test matters for direct calls: it keeps a second print from starting during the
    // rest that follows the first.
    if (!FImpressora || !btnImprimir->isEnabled()) return;
    try {
        // Lives only inside the try block, so its destructor has run before the handler opens the
        // error message.
        const qv::ui::BusyCursor ocupado;  // a printer port may take seconds to answer
        FImpressora->imprimir(textoImpressao());
    } catch (const qv::escpos::ErroImpressora& e) {
        TFuncoes::msgErroOK(e.texto());
        return;
    }
    // A failed print has returned above, leaving the button enabled for another try at once; only
    // a successful one starts the rest.
    btnImprimir->setEnabled(false);
    // The button is also the timer's context object, so if the window is destroyed during the rest
    // the lambda, which holds a raw pointer, is not run.
    QTimer::singleShot(FEsperaImpressaoMs, btnImprimir, [b = btnImprimir] { b->setEnabled(true); });
}

qv::report::Report Tfrm_FechamentoCaixa::relatorioPagina()
{
    return relatorioFechamentoCaixa(qv::fechamento::cabecalhoRelatorio(FTelas.cabecalhoRelatorio, FEmpresa), FCaixa, FFiguras);
}

void Tfrm_FechamentoCaixa::visualizar()
{
    dlg_VisualizarRelatorio::execute(this, NomeFormulario(), relatorioPagina().prepare());
}

// The callback is tested before the permission, so an absent screen never leads to a permission
// check. The reload happens only when the screen answers that something changed.
void Tfrm_FechamentoCaixa::novaAnotacao()
{
    if (!FCaixaAberto || !FTelas.novaAnotacao) return;
    if (!validarFuncao(QStringLiteral("FN_CAIXA_OPERADOR_ANOTACAO_NOVO"))) return;
    if (FTelas.novaAnotacao(FCodCaixa)) carregar();
}

// The refusal for a system note comes before the permission check and the question, so the user is
// not asked to confirm something that cannot happen.
void Tfrm_FechamentoCaixa::excluirAnotacao()
{
    const auto nota = anotacaoSelecionada();
    if (!FCaixaAberto || !nota) return;
    if (nota->automatico) {
        TFuncoes::msgAvisoOK(kMsgAutomaticaExcluir);
        return;
    }
    if (!validarFuncao(QStringLiteral("FN_CAIXA_OPERADOR_ANOTACAO_EXCLUIR"))) return;
    if (!confirmar(QStringLiteral("Confirma a exclusão do registro selecionado?"))) return;
    TCaixaOperador(FAmbiente.db, {}).excluirAnotacao(nota->id);
    carregar();
}

// Unlike the deletion, the system-note message comes before the open-register test, so a double
// click on such a note explains itself even when the register is closed. A user's note in a closed
// register is ignored silently.
void Tfrm_FechamentoCaixa::alterarAnotacao()
{
    const auto nota = anotacaoSelecionada();
    if (!nota) return;
    if (nota->automatico) {
        TFuncoes::msgAvisoOK(kMsgAutomaticaAlterar);
        return;
    }
    if (!FCaixaAberto || !FTelas.alterarAnotacao) return;
    if (!validarFuncao(QStringLiteral("FN_CAIXA_OPERADOR_ANOTACAO_ALTERAR"))) return;
    if (FTelas.alterarAnotacao(nota->id)) carregar();
}

// Reloads whatever the screen answers; its result is not looked at.
void Tfrm_FechamentoCaixa::lancarAcesso()
{
    if (!FCaixaAberto || !FTelas.lancarAcesso) return;
    FTelas.lancarAcesso(FCodCaixa);
    carregar();
}

namespace fm_FechamentoCaixa {

// The window lives on the stack and is modal, so this returns only after it closes, and the
// printer has to outlive the call.
void execute(const TAmbienteCadastro& ambiente, qv::escpos::Impressora* impressora, const TTelasFechamentoCaixa& telas,
             const QString& prCodCaixa)
{
    Tfrm_FechamentoCaixa tela(ambiente, impressora, telas);
    tela.execute(prCodCaixa);
}

}  // namespace fm_FechamentoCaixa
