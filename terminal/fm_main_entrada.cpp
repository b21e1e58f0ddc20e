/*
 * Builds the entry page and takes a vehicle from its plate or card to a written movement, a ticket
 * and the gate command. prepararEntrada looks for a block, then for a contract: a contract holder
 * with access is registered at once, while other drivers get a price table and, where configured,
 * a model and colour, through confirmarEntrada. Both ways meet in registrarEntrada, which writes
 * through gravarMovtoEntrada. The steps hand the passage on in m_estado, so their order matters. A
 * lost card goes from the command list straight to the exit.
 */
#include "terminal/fm_main.h"

#include "core/un_QVFSegSistema.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/escpos/erro.h"
#include "platform/net/command_sender.h"
#include "services/un_ConfigImpressora.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_ImpressaoRecibos.h"
#include "terminal/fm_main_tela.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace qv::terminal;
using tela::fonte;
using tela::rotulo;

QWidget* Tfrm_main::montarPaginaEntrada()
{
    auto* pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("cxTabEntrada"));
    cxLkpCmbTabelaPreco = new QComboBox(pagina);
    cxLkpCmbTabelaPreco->setObjectName(QStringLiteral("cxLkpCmbTabelaPreco"));
    cxLkpModeloVeiculo = new QComboBox(pagina);
    cxLkpModeloVeiculo->setObjectName(QStringLiteral("cxLkpModeloVeiculo"));
    lblMarca = rotulo(pagina, "lblMarca");
    cxLkpCorVeiculo = new QComboBox(pagina);
    cxLkpCorVeiculo->setObjectName(QStringLiteral("cxLkpCorVeiculo"));
    btnEntrada = new QPushButton(QStringLiteral("ENTRADA"), pagina);
    btnEntrada->setObjectName(QStringLiteral("btnEntrada"));
    // Enter on the focused button confirms the entry, as Enter in the lists does.
    btnEntrada->setAutoDefault(true);
    btnEntrada->setFont(fonte(14, true));
    btnEntrada->setMinimumHeight(48);
    for (QComboBox* c : {cxLkpCmbTabelaPreco, cxLkpModeloVeiculo, cxLkpCorVeiculo}) c->setFont(fonte(12));

    pnlMarcaModelo = new QWidget(pagina);
    pnlMarcaModelo->setObjectName(QStringLiteral("pnlMarcaModelo"));
    auto* mm = new QVBoxLayout(pnlMarcaModelo);
    mm->setContentsMargins(0, 0, 0, 0);
    mm->addWidget(new QLabel(QStringLiteral("Modelo"), pnlMarcaModelo));
    mm->addWidget(cxLkpModeloVeiculo);
    mm->addWidget(lblMarca);
    pnlCor = new QWidget(pagina);
    pnlCor->setObjectName(QStringLiteral("pnlCor"));
    auto* cor = new QVBoxLayout(pnlCor);
    cor->setContentsMargins(0, 0, 0, 0);
    cor->addWidget(new QLabel(QStringLiteral("Cor"), pnlCor));
    cor->addWidget(cxLkpCorVeiculo);

    auto* layout = new QVBoxLayout(pagina);
    layout->addWidget(new QLabel(QStringLiteral("Categoria"), pagina));
    layout->addWidget(cxLkpCmbTabelaPreco);
    layout->addWidget(pnlMarcaModelo);
    layout->addWidget(pnlCor);
    layout->addSpacing(12);
    layout->addWidget(btnEntrada);
    layout->addStretch(1);

    connect(btnEntrada, &QPushButton::clicked, this, [this] { confirmarEntrada(0); });
    // The brand is not chosen by itself: it is stored with each model under UserRole + 2 and
    // follows the selection. Index 0 counts as no model, the same test gravarMovtoEntrada makes,
    // and -1 after a reset yields an empty text and a hidden label.
    connect(cxLkpModeloVeiculo, &QComboBox::currentIndexChanged, this, [this](int indice) {
        const QString marca = cxLkpModeloVeiculo->itemData(indice, Qt::UserRole + 2).toString();
        lblMarca->setText(marca);
        lblMarca->setVisible(indice > 0);
    });
    return pagina;
}

// Entry --------------------------------------------------------------------------------------

void Tfrm_main::prepararEntrada()
{
    // A second call during the same entry stops here, so the entry time is not taken again and the
    // block question is not repeated.
    if (m_estado.FOperacao == TEstadoMain::Entrada) return;
    m_estado.FOperacao = TEstadoMain::Entrada;
    // The time comes from the database server, not from this machine's clock; the movement and the
    // ticket both carry this value.
    m_estado.FDHEntrada = m_dep.db.getDataHoraServidor();
    exibirMensagem(kMsgEntrada);
    if (verificarBloqueio(m_estado.FDEPlaca)) return;
    // verificarContrato must run before podeAcessar, because it fills in the FIDACSCredenciado
    // that podeAcessar checks. Without a contract the operator has to choose, so the method ends
    // with the focus on the price table.
    if (!verificarContrato(m_estado.FDEPlaca)) {
        cxPgCtrlDados->setVisible(true);
        cxPgCtrlDados->setCurrentWidget(cxTabEntrada);
        const int padrao = cxLkpCmbTabelaPreco->findData(kTabelaPrecoPadrao);
        // findData gives -1 when the default table is not in the list; the current selection then
        // stays as it is.
        if (padrao >= 0) cxLkpCmbTabelaPreco->setCurrentIndex(padrao);
        cxLkpCmbTabelaPreco->setFocus();
        return;
    }
    QString mensagem;
    if (!m_entrada.podeAcessar(m_estado.FIDACSCredenciado, mensagem)) {
        TFuncoes::msgAvisoOK(mensagem);
        return;
    }
    registrarEntrada();
}

// True means the entry stops: the plate has a block and the operator's answer was something other
// than mrYes. A plate without a block asks nothing.
bool Tfrm_main::verificarBloqueio(const QString& placa)
{
    const auto motivo = m_entrada.getBloqueio(placa);
    if (!motivo) return false;
    return TFuncoes::msgPerigoSimNao(perguntaBloqueio(*motivo)) != qv::ui::mrYes;
}

// Copies the plate's contract into m_estado, where FEhMensalista later decides both the contract
// data sent with the movement and the kind of ticket. When there is no contract it returns false
// and leaves the state untouched.
bool Tfrm_main::verificarContrato(const QString& placa)
{
    const auto contrato = m_entrada.getContrato(placa);
    if (!contrato) return false;
    m_estado.FIDACSCredenciado = contrato->idCredenciado;
    m_estado.FCodCategoria = contrato->codCategoria;
    m_estado.FCodFatContrato = contrato->codFatContrato;
    m_estado.FCodContratoVeiculo = contrato->codContratoVeiculo;
    m_estado.FNMCliente = contrato->nmCliente;
    m_estado.FCodTipoControleAcessoCred = contrato->tipoControleAcesso;
    m_estado.FEhMensalista = true;
    return true;
}

// Enter on the entry page: 0 the price table or the button, 1 the model, 2 the colour.
void Tfrm_main::confirmarEntrada(int etapa)
{
    // Each step moves the focus to the next list in use and registers when none is left. With
    // models off and colours on, step 0 goes to the colour and step 2 registers; with both off,
    // step 0 registers directly.
    if (etapa == 0 && m_usaMarcaModelo) {
        cxLkpModeloVeiculo->setFocus();
    } else if (etapa <= 1 && m_usaCorVeiculo) {
        cxLkpCorVeiculo->setFocus();
    } else {
        executarOperacao([this] { registrarEntrada(); });
    }
}

void Tfrm_main::registrarEntrada()
{
    // A plate already inside is refused by the registration itself, under its lock.
    const bool podeRegistrar =
        (m_estado.FOperacao == TEstadoMain::Entrada && !m_estado.FDEPlaca.trimmed().isEmpty())
        || !m_estado.FNUSmartCard.isEmpty();
    // A plate needs an entry already begun, but a card number is enough by itself, which is why
    // FOperacao is set again below.
    if (!podeRegistrar) return;
    m_estado.FOperacao = TEstadoMain::Entrada;
    // An empty result means no movement was written, so nothing is printed, no gate command is
    // sent and the screen is reset.
    if (gravarMovtoEntrada().isEmpty()) {
        limparTela();
        return;
    }

    // The receipt, the monthly flag and the number of copies are taken before limparTela, which
    // empties m_estado and reloads the price tables they come from.
    TReciboEntrada recibo;
    recibo.cdRecibo = QString::number(numeroRecibo(m_estado.FNURecibo));
    recibo.dhEntrada = m_estado.FDHEntrada;
    recibo.deTabelaPreco = cxLkpCmbTabelaPreco->currentText();
    recibo.dePlaca = m_estado.FDEPlaca;
    recibo.nuSmartcard = m_estado.FNUSmartCard;
    recibo.nmCliente = m_estado.FNMCliente;
    if (m_usaMarcaModelo && !m_estado.FNomeMarca.trimmed().isEmpty() && !m_estado.FNomeModelo.trimmed().isEmpty())
        recibo.nmMarcaModelo = m_estado.FNomeMarca + QStringLiteral(" - ") + m_estado.FNomeModelo;
    if (m_usaCorVeiculo) recibo.nmCor = m_estado.FNomeCor;
    const bool mensalista = m_estado.FEhMensalista;
    const int indice = cxLkpCmbTabelaPreco->currentIndex();
    // The list's row doubles as the index into m_tabelasPreco, so both must keep the same order. A
    // row outside the vector, such as -1 with nothing selected, gives 0 copies.
    const int vias = indice >= 0 && indice < static_cast<int>(m_tabelasPreco.size()) ? m_tabelasPreco[indice].viasEntrada : 0;

    // The entry is written: the screen lets it go before printing, so that nothing can write
    // it a second time, whatever the printer does, and the gate opens without waiting on it.
    limparTela();
    if (m_dep.parametros.getParamRegistraSaidaBaixa()) liberarAcesso();
    try {
        if (mensalista) {
            m_impressao->imprimirTicketEntradaMensalista(empresa(), recibo, getQtdeViasReciboEntrada(m_dep.funcoes));
        } else {
            TOpcoesCodBarras codBarras;
            codBarras.imprimir = m_dep.parametros.getParamPrintCodBarras();
            codBarras.tipo = m_dep.parametros.getParamTipoCodBar();
            m_impressao->imprimirTicketEntrada(empresa(), recibo, codBarras, vias);
        }
    } catch (const qv::escpos::ErroImpressora& e) {
        // A printer error becomes a warning about the ticket; the movement stays written and the
        // command line is still made ready below.
        avisarImpressaoFalhou(TDocumentoNaoImpresso::TicketEntrada, e);
    }
    cxEdtComando->setEnabled(true);
    cxEdtComando->clear();
    cxEdtComando->setFocus();
    iniciarLimpezaTela();
}

// Gathers the movement from m_estado and the page's lists, writes it and returns its HANDLE25, or
// an empty text when nothing was written. The chosen model and colour also go into m_estado, from
// where registrarEntrada takes their names for the ticket.
QString Tfrm_main::gravarMovtoEntrada()
{
    TDadosEntrada d;
    d.placa = m_estado.FDEPlaca;
    d.cartao = m_estado.FNUSmartCard;
    d.dhEntrada = m_estado.FDHEntrada;
    d.mesmaEntradaDoCartao = m_dep.parametros.getParamUsaExpedidorEntrada();
    // Depends on FCMD, so exibirListaComandos has to store the chosen command before it calls this
    // method.
    d.cartaoPerdido = m_estado.FCMD == kPerdaSmartCard;
    d.codTabelaPreco = cxLkpCmbTabelaPreco->currentData().toString();
    d.codEmpresa = m_estado.FCodEmpresa;
    d.usuarioId = m_dep.segSistema.UsuarioID();
    if (m_estado.FEhMensalista) {
        d.contrato = TContratoVeiculo{m_estado.FIDACSCredenciado, m_estado.FCodTipoControleAcessoCred,
                                      m_estado.FCodFatContrato, m_estado.FCodContratoVeiculo, m_estado.FCodCategoria,
                                      m_estado.FNMCliente};
    }
    // Index 0 is the row for no choice and -1 is no selection; both leave modeloId unset. The
    // colour below follows the same rule.
    if (m_usaMarcaModelo && cxLkpModeloVeiculo->currentIndex() > 0) {
        m_estado.FCodModelo = cxLkpModeloVeiculo->currentData().toLongLong();
        m_estado.FNomeModelo = cxLkpModeloVeiculo->currentText();
        m_estado.FCodMarca = cxLkpModeloVeiculo->currentData(Qt::UserRole + 1).toString();
        m_estado.FNomeMarca = cxLkpModeloVeiculo->currentData(Qt::UserRole + 2).toString();
        d.modeloId = m_estado.FCodModelo;
    }
    if (m_usaCorVeiculo && cxLkpCorVeiculo->currentIndex() > 0) {
        m_estado.FCodCor = cxLkpCorVeiculo->currentData().toLongLong();
        m_estado.FNomeCor = cxLkpCorVeiculo->currentText();
        d.corId = m_estado.FCodCor;
    }
    const auto movto = m_entrada.gravarMovtoEntrada(d);
    if (!movto) {
        m_estado.FNURecibo.clear();
        return {};
    }
    // The state takes the plate and card from the written movement, so the ticket shows what was
    // recorded rather than what was typed.
    m_estado.FNURecibo = movto->handle25;
    m_estado.FDEPlaca = movto->placa;
    m_estado.FNUSmartCard = movto->nuSmartCard;
    if (movto->gravadoAposQueda) TFuncoes::msgAvisoOK(TFalhaBanco::kMsgOperacaoGravada);
    return m_estado.FNURecibo;
}

// Makes sure the user has an open register and that FCodCaixa names it. False comes back when
// opening one gives a blank code; a register that is already open just has its code looked up if
// the state lacks it.
bool Tfrm_main::garantirCaixaAberto()
{
    const std::int64_t usuario = m_dep.segSistema.UsuarioID();
    if (!m_dep.financeiro.existeCaixaAberto(usuario)) {
        m_estado.FCodCaixa = m_dep.financeiro.abrirCaixaOperador(usuario);
        return !m_estado.FCodCaixa.trimmed().isEmpty();
    }
    if (m_estado.FCodCaixa.trimmed().isEmpty()) m_estado.FCodCaixa = m_dep.financeiro.getCodCaixaOperador(usuario);
    return true;
}

void Tfrm_main::exibirListaComandos()
{
    if (operacaoEmCurso() || !m_dep.lancadores.listaComandos) return;
    executarOperacao([this] {
        const QString escolha = m_dep.lancadores.listaComandos();
        if (escolha.isEmpty()) return;
        m_estado.FCMD = escolha;
        // Other commands are merely remembered in FCMD; the lost card alone is acted on here.
        if (escolha != kPerdaSmartCard) return;
        if (m_dep.parametros.getParamUsaSmartCard()) TFuncoes::msgAvisoOK(kMsgColoqueCartao);
        if (!m_dep.parametros.getParamUsaCodBar()) return;
        // The lost card's movement is paid at once: without a register it would stay open.
        if (!garantirCaixaAberto()) return;
        // The lost card is entered without a plate, under kSemPlaca, and with the present server
        // time, then handed to prepararSaida to be charged.
        m_estado.FOperacao = TEstadoMain::Entrada;
        m_estado.FDEPlaca = kSemPlaca;
        m_estado.FDHEntrada = m_dep.db.getDataHoraServidor();
        m_estado.FNURecibo = gravarMovtoEntrada();
        prepararSaida();
    });
}

void Tfrm_main::liberarAcesso()
{
    try {
        // Nothing is sent without a gate connection or with the access server parameter off.
        if (m_gate && m_dep.parametros.getParamSvrAcessoAcessa()) m_gate->send(kComandoLiberar);
    } catch (const std::exception&) {
        // The gate command is silent: the operation it follows is already written.
    }
}
