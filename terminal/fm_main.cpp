/*
 * Runs the terminal's main window: a top bar, a command column and a stack of central pages. The
 * constructor builds the widgets and, when connected, the gate sender and the card reader. The
 * work for each operator is done in aoExibir(), which showEvent() queues: login, company, printer,
 * cash register and lists. m_estado carries the operation, the register and the current passage
 * between handlers, while timers clear the screen, move the clock and refresh the statistics.
 * Changing user goes through closeEvent(), which hides and shows the window so that aoExibir()
 * runs again.
 */
#include "terminal/fm_main.h"

#include "core/un_QVFSegSistema.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/escpos/erro.h"
#include "platform/escpos/impressora.h"
#include "platform/ini/path_case.h"
#include "platform/net/command_sender.h"
#include "platform/ui/qt/form_helpers.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/cash_prompts.h"
#include "services/leitora_estacao.h"
#include "services/un_ConfigImpressora.h"
#include "services/un_EmpresaRecibo.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_ImpressaoRecibos.h"
#include "services/un_LeituraCampo.h"
#include "terminal/fm_main_tela.h"
#include "terminal/fm_sobre.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace qv::terminal;
using tela::fonte;
using tela::rotulo;

namespace {

// aoExibir() puts this key in FCodEmpresa, which carregarEmpresa() then reads with; the order of
// those two steps matters.
const QString kEmpresaPadrao = QStringLiteral("i000000000000000000000001");

}  // namespace

// Held by unique_ptr, so the class can declare this type without defining it. The constructor and
// destructor of the window must stay where this definition is visible.
struct Tfrm_main::TEmpresa {
    TEmpresaRecibo recibo;
};

// Forgets one vehicle's passage: command, receipt, plate, card, contract, customer, category,
// model, brand and colour. Company, register, operation and the change-user flag belong to the
// session and are left alone. A new field about the passage must be cleared here too, or its value
// carries over to the next vehicle.
void TEstadoMain::limparPassagem()
{
    FCMD.clear();
    FNURecibo.clear();
    FDEPlaca.clear();
    FNUSmartCard.clear();
    FDHEntrada = QDateTime();
    FEhMensalista = false;
    FIDACSCredenciado = 0;
    FCodTipoControleAcessoCred.reset();
    FCodFatContrato = 0;
    FCodContratoVeiculo.clear();
    FNMCliente.clear();
    FCodCategoria.clear();
    FCodModelo.reset();
    FNomeModelo.clear();
    FCodMarca.clear();
    FNomeMarca.clear();
    FCodCor.reset();
    FNomeCor.clear();
}

// Creation -----------------------------------------------------------------------------------

Tfrm_main::Tfrm_main(TDependenciasMain dependencias, QWidget* parent)
    : Tfrm_FormBase(dependencias.segSistema, dependencias.nomeSistema, parent),
      m_dep(std::move(dependencias)),
      m_entrada(m_dep.db, m_dep.parametros, m_dep.acesso, m_dep.podeAcessar),
      m_colunas(m_dep.db),
      m_empresa(std::make_unique<TEmpresa>()),
      tmr_limparTela(new QTimer(this)),
      tm_AtuDataHora(new QTimer(this)),
      tm_AtuEstatistica(new QTimer(this))
{
    // The main window has no screen code: it runs no rights test, and its Esc is its own.
    FSegValidarFuncoes = false;
    setObjectName(QStringLiteral("frm_main"));
    tmr_limparTela->setObjectName(QStringLiteral("tmr_limparTela"));
    tm_AtuDataHora->setObjectName(QStringLiteral("tm_AtuDataHora"));
    tm_AtuEstatistica->setObjectName(QStringLiteral("tm_AtuEstatistica"));
    // Five seconds for the screen clearing, half a second for the clock and thirty seconds for the
    // statistics. None starts here: the clock and the statistics wait for aoExibir(), after the
    // login.
    tmr_limparTela->setInterval(5000);
    tm_AtuDataHora->setInterval(500);
    tm_AtuEstatistica->setInterval(30000);
    connect(tmr_limparTela, &QTimer::timeout, this, [this] {
        // Stopping first makes this a one-shot. If the operator has begun to type, the screen is
        // left as it is and the timer is not started again here.
        tmr_limparTela->stop();
        if (cxEdtComando->text().trimmed().isEmpty()) limparTela();
    });
    connect(tm_AtuDataHora, &QTimer::timeout, this, &Tfrm_main::atualizarDataHora);
    connect(tm_AtuEstatistica, &QTimer::timeout, this, [this] {
        // Stopped while it works, so a slow refresh never overlaps the next.
        tm_AtuEstatistica->stop();
        atualizarEstatistica();
        // The patio page is refreshed on the same tick, but just while it is the page in view. Its
        // launcher is optional, so it is tested before the call.
        if (cxPgCentral->currentWidget() == cxTabPatio && m_dep.lancadores.patioSemOperador)
            m_dep.lancadores.patioSemOperador();
        tm_AtuEstatistica->start();
    });

    m_impressao = std::make_unique<TImpressaoRecibos>(
        m_dep.impressora,
        m_dep.pausaImpressao ? m_dep.pausaImpressao : TImpressaoRecibos::Pausa(TImpressaoRecibos::pausaBloqueante));
    // Built before the connection test, so the widgets exist even when the constructor returns
    // early. In that case there is no maximised window, no gate sender and no reader.
    montarTela();

    if (!m_dep.conectado()) {
        TFuncoes::msgErroOK(QStringLiteral("Ocorreu algum erro durante a inicialização do sistema.\r")
                            + TFuncoes::getMsgContateSuporte());
        return;
    }
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Window);
    qv::ui::maximizarJanela(*this);
    // The gate sender is optional. With the parameter off, or after a failure reported here,
    // m_gate stays null and the terminal goes on without it.
    try {
        if (m_dep.parametros.getParamSvrAcessoAcessa())
            m_gate = std::make_unique<qv::net::CommandSender>(
                m_dep.parametros.getParamSvrAcessoHost(), static_cast<quint16>(m_dep.parametros.getParamSvrAcessoPorta()));
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    // Comes last, when the widgets that the card handlers may need already exist.
    criarLeitora();
}

Tfrm_main::~Tfrm_main()
{
    // Stopped first, so no screen clearing can fire while the parts it uses are being taken down.
    tmr_limparTela->stop();
    if (m_leitora) {
        // An exception leaving a destructor would end the program, so a failing reader is
        // swallowed here and the gate and the printer are still shut down.
        try {
            m_leitora->finalizar();
        } catch (const std::exception&) {
            // The reader is going away with the window either way.
        }
    }
    m_gate.reset();
    m_dep.impressora.desativar();
}

void Tfrm_main::criarLeitora()
{
    // The card signals are connected inside the callback, on the reader it receives, so the
    // connections do not depend on m_leitora having been assigned yet.
    m_leitora = iniciarLeitoraEstacao(m_dep.parametros, m_dep.funcoes, m_dep.criarLeitora, [this](TACSSMARTCARD& leitora) {
        connect(&leitora, &TACSSMARTCARD::ComCartao, this, &Tfrm_main::aoInserirCartao);
        connect(&leitora, &TACSSMARTCARD::SemCartao, this, &Tfrm_main::aoRetirarCartao);
    });
}

// Layout -------------------------------------------------------------------------------------

void Tfrm_main::montarTela()
{
    // The loop at the end puts the event filter on the widgets that exist by then, so the bar, the
    // column and the pages must be built before it. A widget added later needs its own
    // installEventFilter() to have its keys seen here.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(montarBarraSuperior());
    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(8, 8, 8, 8);
    corpo->addWidget(montarColunaComandos());

    cxPgCentral = new QStackedWidget(this);
    cxPgCentral->setObjectName(QStringLiteral("cxPgCentral"));
    cxTabMain = montarPaginaMain();
    cxTabMenu = montarPaginaMenu();
    // The patio and exit pages get just a name and a place in the stack here; this method puts no
    // controls in them.
    cxTabPatio = new QWidget(this);
    cxTabPatio->setObjectName(QStringLiteral("cxTabPatio"));
    cxTabSaida = new QWidget(this);
    cxTabSaida->setObjectName(QStringLiteral("cxTabSaida"));
    cxTabDadosMensalista = new QWidget(this);
    cxTabDadosMensalista->setObjectName(QStringLiteral("cxTabDadosMensalista"));
    pnlFormsInPanel = new QWidget(cxTabDadosMensalista);
    pnlFormsInPanel->setObjectName(QStringLiteral("pnlFormsInPanel"));
    auto* mensalista = new QVBoxLayout(cxTabDadosMensalista);
    mensalista->addWidget(pnlFormsInPanel);
    // The first page added becomes the current one, so cxTabMain shows until exibirPagina() picks
    // another.
    for (QWidget* p : {cxTabMain, cxTabMenu, cxTabPatio, cxTabSaida, cxTabDadosMensalista}) cxPgCentral->addWidget(p);
    corpo->addWidget(cxPgCentral, 1);
    raiz->addLayout(corpo, 1);

    // Every key reaches the window before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

QWidget* Tfrm_main::montarBarraSuperior()
{
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("pnlTopo"));
    // A plain child widget does not paint its own background; without this the palette's Window
    // colour would not show.
    barra->setAutoFillBackground(true);
    QPalette p = barra->palette();
    p.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x5f));
    p.setColor(QPalette::WindowText, Qt::white);
    barra->setPalette(p);

    const auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, barra);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(dica);
        b->setAutoDefault(false);
        // The bar's buttons take no focus, so clicking one does not by itself pull the cursor out
        // of the command field.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* btnLogo = botao("btnLogo", QStringLiteral("Quadrivo"), QStringLiteral("Sobre"));
    auto* btnFinalizar = botao("btnFinalizar", QStringLiteral("Sair"), QStringLiteral("Finalizar sistema"));
    auto* btnTrocarUsuario = botao("btnTrocarUsuario", QStringLiteral("Trocar usuário"), QStringLiteral("Trocar usuário"));
    auto* btnPatio = botao("btnPatio", QStringLiteral("Pátio"), QStringLiteral("Exibi a tela de monitoramento"));
    auto* btnMenu = botao("btnMenu", QStringLiteral("Menu (F3)"), QStringLiteral("Exibe a tela de menu"));
    btnListaComandos = botao("btnListaComandos", QStringLiteral("Comandos"), QStringLiteral("Lista de comandos"));

    cxlblMensagem = rotulo(barra, "cxlblMensagem");
    cxlblMensagem->setAlignment(Qt::AlignCenter);
    cxlblMensagem->setFont(fonte(22, true));
    cxlblDisplayEmpresa = rotulo(barra, "cxlblDisplayEmpresa");
    cxlblDisplayEmpresa->setFont(fonte(11, true));
    cxLblDisplayCNPJ = rotulo(barra, "cxLblDisplayCNPJ");
    lblUsuario = rotulo(barra, "lblUsuario");
    cxLblData = rotulo(barra, "cxLblData");
    cxLblHora = rotulo(barra, "cxLblHora");
    cxLblHora->setFont(fonte(16, true));

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(cxlblDisplayEmpresa);
    esquerda->addWidget(cxLblDisplayCNPJ);
    esquerda->addWidget(lblUsuario);
    auto* relogio = new QVBoxLayout;
    relogio->addWidget(cxLblData, 0, Qt::AlignRight);
    relogio->addWidget(cxLblHora, 0, Qt::AlignRight);
    auto* linha = new QHBoxLayout;
    linha->addWidget(btnLogo);
    linha->addLayout(esquerda);
    linha->addStretch(1);
    for (QPushButton* b : {btnListaComandos, static_cast<QPushButton*>(btnMenu), btnPatio, btnTrocarUsuario, btnFinalizar})
        linha->addWidget(b);
    linha->addSpacing(16);
    linha->addLayout(relogio);
    auto* layout = new QVBoxLayout(barra);
    layout->addLayout(linha);
    layout->addWidget(cxlblMensagem);

    // The about box has a default, so its handler can call the launcher without a test. The other
    // launchers may be empty.
    if (!m_dep.lancadores.sobre) m_dep.lancadores.sobre = [this] { fm_sobre::execute(this); };
    const TLancadoresMain& l = m_dep.lancadores;
    connect(btnLogo, &QPushButton::clicked, this, [this] {
        // Lives until the handler returns, so it covers the whole time the about box is open.
        TOperacaoEmCurso operacao(*this);
        m_dep.lancadores.sobre();
    });
    // The launcher is tested once, while the bar is built. One supplied later would neither enable
    // the button nor connect it.
    btnPatio->setEnabled(static_cast<bool>(l.patio));
    if (l.patio) connect(btnPatio, &QPushButton::clicked, this, [this] { exibirPagina(cxTabPatio); m_dep.lancadores.patio(); });
    btnListaComandos->setEnabled(static_cast<bool>(l.listaComandos));
    connect(btnListaComandos, &QPushButton::clicked, this, &Tfrm_main::exibirListaComandos);
    connect(btnMenu, &QPushButton::clicked, this, &Tfrm_main::exibirMenu);
    // Leaves through close(), so the button takes the same path as any other close, closeEvent()
    // included.
    connect(btnFinalizar, &QPushButton::clicked, this, &QWidget::close);
    connect(btnTrocarUsuario, &QPushButton::clicked, this, &Tfrm_main::trocarUsuario);
    return barra;
}

QWidget* Tfrm_main::montarColunaComandos()
{
    pnlComandos = new QWidget(this);
    pnlComandos->setObjectName(QStringLiteral("pnlComandos"));
    pnlComandos->setFixedWidth(360);
    auto* titulo = rotulo(pnlComandos, "lblComando", QStringLiteral("Placa/Ticket"));
    titulo->setFont(fonte(14, true));
    cxEdtComando = new QLineEdit(pnlComandos);
    cxEdtComando->setObjectName(QStringLiteral("cxEdtComando"));
    cxEdtComando->setFont(fonte(20, true));
    // textEdited fires for typing and not for setText(), so writing the capitals back does not
    // call this handler again.
    connect(cxEdtComando, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto) return;
        // setText() moves the cursor to the end, so its place is saved and restored. Typing "b"
        // inside "AC" gives "AbC" with the cursor at 2; the text becomes "ABC" and the cursor
        // stays at 2.
        const int cursor = cxEdtComando->cursorPosition();
        cxEdtComando->setText(maiusculo);
        cxEdtComando->setCursorPosition(cursor);
    });
    auto* cxButton6 = new QPushButton(QStringLiteral("OK"), pnlComandos);
    cxButton6->setObjectName(QStringLiteral("cxButton6"));
    // Keeps the dialog's Enter handling from clicking OK by itself, wherever the focus is.
    cxButton6->setAutoDefault(false);
    connect(cxButton6, &QPushButton::clicked, this, &Tfrm_main::processarComando);
    auto* linha = new QHBoxLayout;
    linha->addWidget(cxEdtComando, 1);
    linha->addWidget(cxButton6);

    cxPgCtrlDados = new QStackedWidget(pnlComandos);
    cxPgCtrlDados->setObjectName(QStringLiteral("cxPgCtrlDados"));
    cxTabVazia = new QWidget(cxPgCtrlDados);
    cxTabEntrada = montarPaginaEntrada();
    cxPgCtrlDados->addWidget(cxTabVazia);
    cxPgCtrlDados->addWidget(cxTabEntrada);

    // The room left goes under the entry page, so the label stays on its box at any size
    // and whether the page shows or not.
    auto* layout = new QVBoxLayout(pnlComandos);
    layout->addWidget(titulo);
    layout->addLayout(linha);
    layout->addSpacing(12);
    layout->addWidget(cxPgCtrlDados);
    layout->addStretch(1);
    return pnlComandos;
}

QWidget* Tfrm_main::montarPaginaMain()
{
    auto* pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("cxTabMain"));
    imgLogo = rotulo(pagina, "imgLogo");
    imgLogo->setAlignment(Qt::AlignCenter);
    // Returns the box and its number label as a pair: the box goes into the layout, the label is
    // kept in a member so the count can be changed later.
    const auto contador = [&](const QString& titulo, const char* nome) {
        auto* caixa = new QWidget(pagina);
        auto* l = new QVBoxLayout(caixa);
        auto* t = new QLabel(titulo, caixa);
        t->setFont(fonte(16, true));
        t->setAlignment(Qt::AlignCenter);
        auto* n = rotulo(caixa, nome, QStringLiteral("0"));
        n->setFont(fonte(36, true));
        n->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
        l->addWidget(n);
        // A style sheet without a selector also applies to child widgets, so the title and the
        // number get the same background.
        caixa->setStyleSheet(QStringLiteral("background:#eef2f7; border-radius:8px;"));
        return std::pair{caixa, n};
    };
    auto [rotativo, numRotativo] = contador(QStringLiteral("Rotativo"), "cxLblRotativo");
    auto [mensalista, numMensalista] = contador(QStringLiteral("Mensalista"), "cxLblMensalista");
    cxLblRotativo = numRotativo;
    cxLblMensalista = numMensalista;
    auto* contadores = new QHBoxLayout;
    contadores->addStretch();
    contadores->addWidget(rotativo);
    contadores->addWidget(mensalista);
    contadores->addStretch();
    auto* layout = new QVBoxLayout(pagina);
    layout->addWidget(imgLogo, 1);
    layout->addLayout(contadores);
    return pagina;
}

// Life ---------------------------------------------------------------------------------------

void Tfrm_main::showEvent(QShowEvent* event)
{
    Tfrm_FormBase::showEvent(event);
    // A spontaneous show event comes from the window system, such as a restore after minimising,
    // and must not ask for the login again. The call is queued so that the show finishes before
    // the login dialog opens.
    if (!event->spontaneous()) QMetaObject::invokeMethod(this, &Tfrm_main::aoExibir, Qt::QueuedConnection);
}

void Tfrm_main::aoExibir()
{
    // The window may have been hidden or closed between the queuing and this call.
    if (!isVisible()) return;
    TOperacaoEmCurso operacao(*this);
    if (!m_dep.efetuarLogin || !m_dep.efetuarLogin()) {
        // Cleared before close(): with the flag still set, closeEvent() would refuse the close and
        // show the window again, and a user who gave up the login could not leave.
        m_estado.FTrocarUsuario = false;
        close();
        return;
    }
    // These steps share one try, so the first that throws skips the rest. A failure in
    // carregarEmpresa(), for example, leaves the printer, the register and the lists for a later
    // login.
    try {
        m_estado.FCodEmpresa = kEmpresaPadrao;
        tm_AtuDataHora->start();
        atualizarDataHora();
        cxPgCtrlDados->setVisible(false);
        exibirMensagem(QString());
        exibirPagina(cxTabMain);
        // The file name is appended directly, so the folder must come with its trailing separator.
        // Without a readable image the label keeps what it had.
        const QPixmap logo(qv::ini::resolvePathCase(m_dep.funcoes.getPathConfApplication() + QStringLiteral("logo.jpg")));
        if (!logo.isNull()) imgLogo->setPixmap(logo.scaled(480, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        carregarEmpresa();
        if (m_saida) m_saida->carregarFormasPGTO(*this);
        // Reports its own failures and does not throw them on, so a printer that will not start
        // does not keep the register from opening.
        ativarImpressora();
        m_estado.FOperacao = TEstadoMain::Nenhuma;
        limparTela();
        m_estado.FTrocarUsuario = false;
        lblUsuario->setText(m_dep.segSistema.UsuarioNome());

        const std::int64_t usuario = m_dep.segSistema.UsuarioID();
        // A register is opened just when this user has none open. Its code is then read in either
        // case, so an existing register is taken up again.
        if (!m_dep.financeiro.existeCaixaAberto(usuario)) m_dep.financeiro.abrirCaixaOperador(usuario);
        m_estado.FCodCaixa = m_dep.financeiro.getCodCaixaOperador(usuario);

        carregarModelosCores();
        atualizarEstatistica();
    } catch (const qv::EAbortoSilencioso&) {
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    // Reached after success, after a silent abort and after a reported failure alike: the terminal
    // leaves the loading state and takes commands.
    m_estado.FOperacao = TEstadoMain::Livre;
    tm_AtuEstatistica->start();
    cxEdtComando->setFocus();
}

void Tfrm_main::ativarImpressora()
{
    // A printer error carries a detail worth logging; other exceptions do not. The operator gets
    // the same message for both, and the method returns normally.
    try {
        configurarImpressora(m_dep.funcoes, m_dep.impressora);
    } catch (const qv::escpos::ErroImpressora& e) {
        registrarNoLog(e.detalhe());
        TFuncoes::msgErroOK(msgErroAtivacaoImpressora());
    } catch (const std::exception&) {
        TFuncoes::msgErroOK(msgErroAtivacaoImpressora());
    }
}

void Tfrm_main::avisarImpressaoFalhou(TDocumentoNaoImpresso documento, const qv::escpos::ErroImpressora& erro)
{
    // The technical detail goes to the log, while the operator sees the short text together with
    // the document that was not printed.
    registrarNoLog(erro.detalhe());
    TFuncoes::msgErroOK(msgImpressaoFalhou(documento, erro.texto()));
}

void Tfrm_main::registrarNoLog(const QString& texto) const
{
    try {
        m_dep.funcoes.addLog(texto);
    } catch (const std::exception&) {
        // A log that cannot be written does not stop the operator's message.
    }
}

void Tfrm_main::carregarEmpresa()
{
    // Read into a local first: if the query throws, m_empresa and the two labels keep their former
    // values.
    const TEmpresaRecibo e = lerEmpresaRecibo(m_dep.db, m_estado.FCodEmpresa);
    m_empresa->recibo = e;
    cxlblDisplayEmpresa->setText(e.nmEmpresa);
    cxLblDisplayCNPJ->setText(e.nuCnpj);
}

// Gives a copy of the row, which holds default values until carregarEmpresa() has run.
TEmpresaRecibo Tfrm_main::empresa() const { return m_empresa->recibo; }

void Tfrm_main::carregarTabelasPreco()
{
    const auto ds = m_dep.db.getNovoDataSetSelect(
        QStringLiteral("select * from VORAN_TABELAPRECO where fl_status = 0 and FL_CONVENIO = 0"));
    ds->open();
    // Emptied after the query has opened, so a failed open leaves the former list and combo box in
    // place.
    m_tabelasPreco.clear();
    for (ds->first(); !ds->eof(); ds->next())
        m_tabelasPreco.push_back({qv::textoCampo(ds->fieldByName(QStringLiteral("HANDLE25"))),
                                  qv::textoCampo(ds->fieldByName(QStringLiteral("DE_TABELAPRECO"))),
                                  static_cast<int>(ds->fieldByName(QStringLiteral("NU_VIASTICKETENTRADA")).asInt64())});
    // Ends the read transaction; the values have been copied into m_tabelasPreco by now, so the
    // combo box is filled without the data set.
    ds->transaction().commit();
    cxLkpCmbTabelaPreco->clear();
    // The list and the combo box are filled in the same order, so entry i of one is entry i of the
    // other. The handle also travels as item data.
    for (const TTabelaPreco& t : m_tabelasPreco) cxLkpCmbTabelaPreco->addItem(t.descricao, t.handle25);
}

void Tfrm_main::carregarModelosCores()
{
    // The two parameters decide both what is visible and what is read: with one off, its panel is
    // hidden, its query is not run and its combo box stays empty.
    m_usaMarcaModelo = m_dep.parametros.getParamUsaMarcaModelo();
    m_usaCorVeiculo = m_dep.parametros.getParamUsaCorVeiculo();
    pnlMarcaModelo->setVisible(m_usaMarcaModelo);
    pnlCor->setVisible(m_usaCorVeiculo);
    cxLkpModeloVeiculo->clear();
    cxLkpCorVeiculo->clear();
    if (m_usaCorVeiculo) {
        const auto ds = m_dep.db.getNovoDataSetSelect(QStringLiteral("select * from GEN_COR"));
        ds->open();
        // The blank entry at index 0 carries no data and stands for no colour chosen. The model
        // list below starts the same way.
        cxLkpCorVeiculo->addItem(QString());
        for (ds->first(); !ds->eof(); ds->next())
            cxLkpCorVeiculo->addItem(qv::textoCampo(ds->fieldByName(QStringLiteral("NM_COR"))),
                                     QVariant::fromValue<qlonglong>(ds->fieldByName(QStringLiteral("ID")).asInt64()));
        ds->transaction().commit();
    }
    if (m_usaMarcaModelo) {
        // The left join keeps models that have no matching brand; their NM_MARCA is null.
        const auto ds = m_dep.db.getNovoDataSetSelect(
            QStringLiteral("select a.*, b.NM_MARCA from GEN_MARCA_MODELO a left join GEN_MARCA b on b.ID = a.GEN_MARCA_ID"));
        ds->open();
        cxLkpModeloVeiculo->addItem(QString());
        for (ds->first(); !ds->eof(); ds->next()) {
            cxLkpModeloVeiculo->addItem(qv::textoCampo(ds->fieldByName(QStringLiteral("NM_MODELO"))),
                                        QVariant::fromValue<qlonglong>(ds->fieldByName(QStringLiteral("ID")).asInt64()));
            // addItem() stores the model's ID in the default data role, so brand code and name go
            // into two further roles of the row just added. After the blank entry and the first
            // model count() is 2, which makes that row 1.
            const int i = cxLkpModeloVeiculo->count() - 1;
            cxLkpModeloVeiculo->setItemData(i, qv::textoCampo(ds->fieldByName(QStringLiteral("GEN_MARCA_ID"))), Qt::UserRole + 1);
            cxLkpModeloVeiculo->setItemData(i, qv::textoCampo(ds->fieldByName(QStringLiteral("NM_MARCA"))), Qt::UserRole + 2);
        }
        ds->transaction().commit();
    }
    // After the reload no model is selected, so there is no brand to show.
    lblMarca->setVisible(false);
}

void Tfrm_main::exibirMensagem(const QString& texto) { cxlblMensagem->setText(texto); }

void Tfrm_main::exibirPagina(QWidget* pagina)
{
    cxPgCentral->setCurrentWidget(pagina);
    // The register may have been opened or closed since the last visit, so the button is worked
    // out again on each entry to the menu.
    if (pagina == cxTabMenu) atualizarBotaoAbrirCaixa();
}

void Tfrm_main::exibirPaginaSaida() { exibirPagina(cxTabSaida); }

void Tfrm_main::exibirMenu() { exibirPagina(cxTabMenu); }

void Tfrm_main::atualizarBotaoAbrirCaixa()
{
    // Disabled first, so the early return and a failed query both leave it so. It is enabled when
    // the menu is in view and this user has no open register.
    btnAbrirCaixa->setEnabled(false);
    if (cxPgCentral->currentWidget() != cxTabMenu) return;
    try {
        btnAbrirCaixa->setEnabled(!m_dep.financeiro.existeCaixaAberto(m_dep.segSistema.UsuarioID()));
    } catch (const std::exception&) {
        // Left disabled: the register's state cannot be told.
    }
}

// Takes ownership and replaces an earlier object. aoExibir() loads the payment forms through it,
// so it has to be set before that call for them to be there after the login.
void Tfrm_main::setSaida(std::unique_ptr<TSaidaMain> saida) { m_saida = std::move(saida); }

// Close ---------------------------------------------------------------------------------------

void Tfrm_main::closeEvent(QCloseEvent* event)
{
    tmr_limparTela->stop();
    // While changing user the close is refused and the session wound down: the old operator's
    // register code is dropped, and the clock and statistics stop until aoExibir() starts them
    // again. The flag stays set until aoExibir() clears it, whether the next login succeeds or
    // not.
    if (m_estado.FTrocarUsuario) {
        event->ignore();
        m_estado.FCodCaixa.clear();
        tm_AtuEstatistica->stop();
        tm_AtuDataHora->stop();
        // Shown again: the first-show steps run, the login among them.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // show() on a visible window sends no new show event, hence the hide() first.
                // Being queued, the pair runs after this close event has been dealt with.
                hide();
                show();
            },
            Qt::QueuedConnection);
        return;
    }
    Tfrm_FormBase::closeEvent(event);
}
