/*
 * Turns what the operator types, scans or inserts into an entry, an exit or a "/" command. Keys
 * reach the window through eventFilter and keyPressEvent, card events through aoInserirCartao;
 * both paths end in despachar, which classifies the input and fills m_estado before opening a
 * page. The work runs inside executarOperacao, whose counter turns away further commands and card
 * events, and whose handlers report a failure and reset the screen. Steps therefore stop by
 * throwing: EAbortoSilencioso when the operator has already been told, any other standard
 * exception to have its text shown.
 */
#include "terminal/fm_main.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/cash_prompts.h"
#include "services/un_ComandoTerminal.h"
#include "services/un_FuncoesAcesso.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

using namespace qv::terminal;

// Operations ---------------------------------------------------------------------------------

Tfrm_main::TOperacaoEmCurso::TOperacaoEmCurso(Tfrm_main& janela) : m_janela(janela)
{
    // A count, not a flag, so an operation started inside another does not end the outer one when
    // it finishes.
    ++m_janela.m_operacoes;
    m_janela.tmr_limparTela->stop();
}

// The reset timer stopped by the constructor stays stopped; an operation that wants the delayed
// reset has to start it itself.
Tfrm_main::TOperacaoEmCurso::~TOperacaoEmCurso() { --m_janela.m_operacoes; }

// The guard is declared outside the try, so it still holds while the failure message is on screen
// and during the reset. Failures end here and the caller sees a normal return; only exceptions not
// derived from these two types pass through.
void Tfrm_main::executarOperacao(const std::function<void()>& acao, const qv::TContextoFalha& contexto)
{
    TOperacaoEmCurso operacao(*this);
    try {
        acao();
    } catch (const qv::EAbortoSilencioso&) {
        reiniciarTela();
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e, contexto));
        reiniciarTela();
    }
}

// True means the launcher was run: a failure inside it is shown by executarOperacao and does not
// change the answer. A busy window, no launcher or an empty handle gives false with nothing shown.
bool Tfrm_main::alterarMovimento(const QString& handle25)
{
    if (operacaoEmCurso() || !m_dep.lancadores.alterarMovimento || handle25.isEmpty()) return false;
    executarOperacao([this, &handle25] { m_dep.lancadores.alterarMovimento(handle25); });
    return true;
}

void Tfrm_main::reiniciarTela()
{
    // A failure can come before the operation left the idle state, with the command box
    // already disabled: the reset is always the whole one.
    m_estado.FOperacao = TEstadoMain::Nenhuma;
    limparTela();
}

void Tfrm_main::processarComando()
{
    // Message boxes run their own event loop, so an Enter can arrive while an earlier command is
    // still on the stack.
    if (operacaoEmCurso()) return;
    executarOperacao([this] { despachar(); }, {kRotuloComando, {}});
}

bool Tfrm_main::comandoCabe(bool comprimento)
{
    // The box is sought in the movement's card column, the widest of those it reads.
    const qv::fb::ColumnRule* regra = m_colunas.regra(QStringLiteral("VORAN_MOVTO"), QStringLiteral("NU_SMARTCARD"));
    // Without a known rule for the column there is nothing to measure against, and the text
    // passes.
    if (!regra) return true;
    const QString texto = cxEdtComando->text();
    const QString aviso = comprimento ? qv::verificarComprimento(kRotuloComando, texto, *regra)
                                      : qv::verificarCaracteres(kRotuloComando, texto, *regra);
    if (aviso.isEmpty()) return true;
    TFuncoes::msgAvisoOK(aviso);
    cxEdtComando->setFocus();
    cxEdtComando->selectAll();
    return false;
}

TConfigComando Tfrm_main::configComando()
{
    TConfigComando config;
    config.usaSmartCard = m_dep.parametros.getParamUsaSmartCard();
    config.modeloSmartCard = m_dep.parametros.getParamSmartCardModelo();
    config.usaCodBar = m_dep.parametros.getParamUsaCodBar();
    config.tipoCodBar = m_dep.parametros.getParamTipoCodBar();
    config.ignoraDVCodBar = m_dep.parametros.getParamIguinoraDVCodBar();
    config.prefixoChave = m_dep.funcoes.getIDGenerator();
    return config;
}

// Checks come first, in an order that matters: characters, the long plate's own rule, then length.
// A failed comandoCabe returns normally, so the text stays for correction, while a throw leads to
// the full reset. Only then is the command classified for good and carried out.
void Tfrm_main::despachar()
{
    // A plate never holds blanks: those around what was typed (or scanned) are dropped, in
    // the box too, so that what is shown is what is sought and stored.
    const QString aparado = cxEdtComando->text().trimmed();
    if (aparado != cxEdtComando->text()) cxEdtComando->setText(aparado);
    if (!comandoCabe(false)) return;
    const TConfigComando config = configComando();
    // A long plate is told by its own rule before the box's length.
    if (classificarComando(aparado, m_estado.FNUSmartCard, {}, config).tipo == TTipoComando::PlacaLonga)
        throw std::runtime_error(kMsgPlacaLonga.toStdString());
    if (!comandoCabe(true)) return;
    const auto lerCartao = [this] { return m_leitora ? m_leitora->getNumSmartCard() : QString(); };
    const TComando c = classificarComando(cxEdtComando->text(), m_estado.FNUSmartCard, lerCartao, config);
    // Stored before the branches because passagemCartao takes the card from the state, and
    // aoInserirCartao ignores insertions while it is filled.
    m_estado.FNUSmartCard = c.cartao;

    switch (c.tipo) {
    case TTipoComando::Barra:
        cxEdtComando->setText(c.texto);
        processarComandoBarra(c.texto);
        return;
    case TTipoComando::SemCartao:
        TFuncoes::msgAvisoOK(kMsgSemCartao);
        throw qv::EAbortoSilencioso();
    case TTipoComando::Vazio: limparTela(); return;
    default: break;
    }

    // From here on the box is locked while the passage is worked out. The cases above left
    // earlier, and the "/" commands lock it themselves.
    cxEdtComando->setEnabled(false);
    switch (c.tipo) {
    case TTipoComando::Cartao: passagemCartao(); break;
    case TTipoComando::TicketChave:
        // The key read from the ticket is already the receipt; a ticket code, below, must first be
        // looked up.
        m_estado.FNURecibo = c.chave;
        prepararSaida();
        break;
    case TTipoComando::TicketCodigo:
        m_estado.FNURecibo = m_entrada.getReciboSmartCard(c.codigo);
        prepararSaida();
        break;
    case TTipoComando::PlacaLonga: throw std::runtime_error(kMsgPlacaLonga.toStdString());
    case TTipoComando::Placa: {
        m_estado.FDEPlaca = c.placa;
        // The receipt decides the direction: none found for the plate means an entry, one found
        // means that movement's exit.
        const QString recibo = m_entrada.getReciboPlaca(c.placa);
        if (recibo.isEmpty()) {
            prepararEntrada();
        } else {
            m_estado.FNURecibo = recibo;
            prepararSaida();
        }
        break;
    }
    default: break;
    }
}

void Tfrm_main::processarComandoBarra(const QString& texto)
{
    cxEdtComando->setEnabled(false);
    m_estado.FOperacao = TEstadoMain::Barra;
    if (texto.startsWith(QLatin1String("/M"))) abrirMensalista(texto);
}

void Tfrm_main::abrirMensalista(const QString& texto)
{
    // Skips "/M" and one separator: "/M 123" gives "123" and "/M ABC1234" gives "ABC1234". The
    // third character is dropped whatever it is.
    const QString argumento = texto.mid(3, 100).trimmed();
    QString contrato;
    // A leading digit means a card number, sought from card to holder to contract; anything else,
    // an empty argument included, is sought as a plate. A miss at any step leaves the contract
    // empty and ends in the same warning.
    if (!argumento.isEmpty() && argumento.front().isDigit()) {
        const std::int64_t cartao = m_dep.acesso.getSmartCardCod(argumento);
        const QString credenciado = cartao < 0 ? QString() : m_dep.acesso.getCodCredenciadoSmartCard(cartao);
        if (!credenciado.isEmpty()) contrato = m_dep.acesso.getCodContratoCredenciado(credenciado.toLongLong());
    } else {
        contrato = m_dep.acesso.getCodContratoCredPlaca(argumento);
    }
    if (contrato.trimmed().isEmpty()) {
        TFuncoes::msgAvisoOK(kMsgMensalistaNaoLocalizado);
        limparTela();
        return;
    }
    pnlComandos->setVisible(false);
    exibirPagina(cxTabDadosMensalista);
    if (m_dep.lancadores.contratoEmPainel) m_dep.lancadores.contratoEmPainel(pnlFormsInPanel, contrato.toLongLong());
    // Must follow the launcher, since the form to watch exists in the panel only after it is
    // docked.
    acompanharFormularioDocado();
}

void Tfrm_main::acompanharFormularioDocado()
{
    const auto formularios = pnlFormsInPanel->findChildren<Tfrm_FormBase*>(Qt::FindDirectChildrenOnly);
    // The last child in the panel's list is the one followed. The unique connection keeps a form
    // that is docked again from calling voltarAoComando twice.
    if (!formularios.isEmpty())
        connect(formularios.back(), &QDialog::finished, this, &Tfrm_main::voltarAoComando, Qt::UniqueConnection);
}

void Tfrm_main::voltarAoComando()
{
    limparTela();
    // Only the contract page is replaced, so another page opened in the meantime stays in view.
    if (cxPgCentral->currentWidget() == cxTabDadosMensalista) exibirPagina(cxTabMain);
    pnlComandos->setVisible(true);
    // Enabled before the focus call, which Qt ignores on a disabled widget.
    cxEdtComando->setEnabled(true);
    cxEdtComando->setFocus();
}

// Without an entry dispenser, the card's open movement decides between entry and exit. With one,
// the card is taken as already inside and always goes to the exit, after its entry is registered
// here if the dispenser is offline and no movement was found. With an online dispenser and no
// movement, the exit opens with an empty receipt.
void Tfrm_main::passagemCartao()
{
    // A reference into the state, not a copy: clearing the passage before the last use would empty
    // it too.
    const QString& cartao = m_estado.FNUSmartCard;
    if (!m_dep.parametros.getParamUsaExpedidorEntrada()) {
        m_estado.FNURecibo = m_entrada.getReciboSmartCard(cartao);
        const QString aberto = m_entrada.getReciboSmartCardAberto(cartao);
        if (aberto.isEmpty()) {
            prepararEntrada();
        } else {
            m_estado.FNURecibo = aberto;
            prepararSaida();
        }
        return;
    }
    const bool pua = m_dep.parametros.getParamSmartCardModelo() == kModeloPUA310V0;
    const bool online = m_dep.parametros.getParamUsaExpedidorEntradaOnline();
    // An invalid date stands for "no entry time known" and is passed on as such to the receipt
    // lookup.
    m_estado.FDHEntrada = QDateTime();
    if (pua && !online && m_leitora) m_estado.FDHEntrada = m_leitora->getDataHoraEntrada();
    m_estado.FNURecibo = m_entrada.getReciboSmartCard(cartao, m_estado.FDHEntrada);
    if (m_estado.FNURecibo.isEmpty() && !online) {
        // An offline dispenser's card: its entry is registered now, on the way to the exit.
        m_estado.FOperacao = TEstadoMain::Entrada;
        m_estado.FDEPlaca = kSemPlaca;
        if (pua) {
            m_estado.FDHEntrada = m_leitora ? m_leitora->getDataHoraEntrada() : QDateTime();
            // This model has no fallback to the server's clock: without a valid time from the
            // card, no entry is recorded.
            if (!m_estado.FDHEntrada.isValid()) {
                TFuncoes::msgAvisoOK(kMsgErroLeitura);
                throw qv::EAbortoSilencioso();
            }
        } else {
            m_estado.FDHEntrada = m_dep.db.getDataHoraServidor();
        }
        m_estado.FNURecibo = gravarMovtoEntrada();
    }
    prepararSaida();
}

void Tfrm_main::prepararSaida()
{
    // With an exit class set, setting the operation and showing the page are left to it; the lines
    // below serve a window without one.
    if (m_saida) {
        m_saida->prepararSaida(*this);
        return;
    }
    m_estado.FOperacao = TEstadoMain::Saida;
    exibirPaginaSaida();
}

// Card events --------------------------------------------------------------------------------

void Tfrm_main::aoInserirCartao()
{
    if (operacaoEmCurso() || !m_estado.FNUSmartCard.trimmed().isEmpty()) return;
    executarOperacao([this] {
        // The replacement of a lost card leaves with this exit time on it.
        if (m_estado.FCMD == kPerdaSmartCard && m_leitora) m_leitora->setDataHoraSaida(m_dep.db.getDataHoraServidor());
        // Calls despachar directly because processarComando would return at once inside the
        // running operation.
        despachar();
    });
}

void Tfrm_main::aoRetirarCartao()
{
    if (operacaoEmCurso()) return;
    // Only an exit in hand is dropped with its card; an entry being filled in survives the
    // removal.
    if (m_estado.FOperacao == TEstadoMain::Saida) limparTela();
}

// Keys ---------------------------------------------------------------------------------------

bool Tfrm_main::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonRelease && (objeto == cxlblDisplayEmpresa || objeto == lblUsuario)) {
        imprimirPaginaTeste();
        return true;
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Window shortcuts go first, so they work the same from the command box and the combo
        // boxes.
        if (tratarTecla(tecla)) return true;
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (objeto == cxEdtComando) {
            // Runs before the box itself receives the key, so a screen cleared here does not lose
            // the character just typed.
            aoDigitarComando(tecla);
            if (enter) {
                processarComando();
                return true;
            }
        } else if (enter && objeto == cxLkpCmbTabelaPreco) {
            // The number tells confirmarEntrada which field was confirmed: 0 price table, 1 model,
            // 2 colour.
            confirmarEntrada(0);
            return true;
        } else if (enter && objeto == cxLkpModeloVeiculo) {
            confirmarEntrada(1);
            return true;
        } else if (enter && objeto == cxLkpCorVeiculo) {
            confirmarEntrada(2);
            return true;
        }
    }
    return Tfrm_FormBase::eventFilter(objeto, evento);
}

void Tfrm_main::keyPressEvent(QKeyEvent* event)
{
    // Plain Esc is consumed here, before QDialog could take it as a request to close the dialog.
    if (tratarTecla(event)) return;
    // Enter belongs to the controls; no button of the window answers it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

bool Tfrm_main::tratarTecla(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        teclaEsc();
        return true;
    }
    if (evento->key() == Qt::Key_F3 && evento->modifiers() == Qt::NoModifier) {
        exibirMenu();
        return true;
    }
    // Modifiers are compared exactly, so only Ctrl with the keypad's plus matches, not the plus of
    // the main keys.
    if (evento->key() == Qt::Key_Plus && evento->modifiers() == (Qt::ControlModifier | Qt::KeypadModifier)) {
        exibirListaComandos();
        return true;
    }
    return false;
}

void Tfrm_main::aoDigitarComando(QKeyEvent* evento)
{
    const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    // Typing after an operation starts the next one on a clean screen.
    if (tmr_limparTela->isActive() && !enter && m_estado.FOperacao != TEstadoMain::Livre) {
        tmr_limparTela->stop();
        limparTela();
    }
}

// Esc retreats one step per press: first it clears the screen, then it returns to the main page,
// and only then offers to close. The last two need an empty box and the operation in Livre; in any
// other state Esc just clears.
void Tfrm_main::teclaEsc()
{
    if (operacaoEmCurso()) return;
    if (!cxEdtComando->text().trimmed().isEmpty() || m_estado.FDEPlaca == kSemPlaca
        || m_estado.FOperacao != TEstadoMain::Livre) {
        limparTela();
    } else if (cxPgCentral->currentWidget() != cxTabMain) {
        exibirPagina(cxTabMain);
    } else if (TFuncoes::msgConfirmacaoSimNao(kMsgFinalizar) == 0) {
        close();
    }
}
