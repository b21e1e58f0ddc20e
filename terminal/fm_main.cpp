#include "terminal/fm_main.h"

#include "core/un_falha_banco.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_dbfuncoesFIB.h"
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
#include "services/un_ComandoTerminal.h"
#include "services/un_ConfigImpressora.h"
#include "services/un_ContadoresPatio.h"
#include "services/un_EmpresaRecibo.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_ImpressaoRecibos.h"
#include "services/un_LeituraCampo.h"
#include "terminal/fm_sobre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

using namespace qv::terminal;

namespace {

const QString kEmpresaPadrao = QStringLiteral("i000000000000000000000001");

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto = {})
{
    auto* l = new QLabel(texto, pai);
    if (nome) l->setObjectName(QLatin1String(nome));
    return l;
}

QFont fonte(int pontos, bool negrito = false)
{
    QFont f = QApplication::font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

}  // namespace

struct Tfrm_main::TEmpresa {
    TEmpresaRecibo recibo;
};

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
    tmr_limparTela->setInterval(5000);
    tm_AtuDataHora->setInterval(500);
    tm_AtuEstatistica->setInterval(30000);
    connect(tmr_limparTela, &QTimer::timeout, this, [this] {
        tmr_limparTela->stop();
        if (cxEdtComando->text().trimmed().isEmpty()) limparTela();
    });
    connect(tm_AtuDataHora, &QTimer::timeout, this, &Tfrm_main::atualizarDataHora);
    connect(tm_AtuEstatistica, &QTimer::timeout, this, [this] {
        // Stopped while it works, so a slow refresh never overlaps the next.
        tm_AtuEstatistica->stop();
        atualizarEstatistica();
        if (cxPgCentral->currentWidget() == cxTabPatio && m_dep.lancadores.patioSemOperador)
            m_dep.lancadores.patioSemOperador();
        tm_AtuEstatistica->start();
    });

    m_impressao = std::make_unique<TImpressaoRecibos>(
        m_dep.impressora,
        m_dep.pausaImpressao ? m_dep.pausaImpressao : TImpressaoRecibos::Pausa(TImpressaoRecibos::pausaBloqueante));
    montarTela();

    if (!m_dep.conectado()) {
        TFuncoes::msgErroOK(QStringLiteral("Ocorreu algum erro durante a inicialização do sistema.\r")
                            + TFuncoes::getMsgContateSuporte());
        return;
    }
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Window);
    qv::ui::maximizarJanela(*this);
    try {
        if (m_dep.parametros.getParamSvrAcessoAcessa())
            m_gate = std::make_unique<qv::net::CommandSender>(
                m_dep.parametros.getParamSvrAcessoHost(), static_cast<quint16>(m_dep.parametros.getParamSvrAcessoPorta()));
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    criarLeitora();
}

Tfrm_main::~Tfrm_main()
{
    tmr_limparTela->stop();
    if (m_leitora) {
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
    m_leitora = iniciarLeitoraEstacao(m_dep.parametros, m_dep.funcoes, m_dep.criarLeitora, [this](TACSSMARTCARD& leitora) {
        connect(&leitora, &TACSSMARTCARD::ComCartao, this, &Tfrm_main::aoInserirCartao);
        connect(&leitora, &TACSSMARTCARD::SemCartao, this, &Tfrm_main::aoRetirarCartao);
    });
}

// Layout -------------------------------------------------------------------------------------

void Tfrm_main::montarTela()
{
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

    if (!m_dep.lancadores.sobre) m_dep.lancadores.sobre = [this] { fm_sobre::execute(this); };
    const TLancadoresMain& l = m_dep.lancadores;
    connect(btnLogo, &QPushButton::clicked, this, [this] {
        TOperacaoEmCurso operacao(*this);
        m_dep.lancadores.sobre();
    });
    btnPatio->setEnabled(static_cast<bool>(l.patio));
    if (l.patio) connect(btnPatio, &QPushButton::clicked, this, [this] { exibirPagina(cxTabPatio); m_dep.lancadores.patio(); });
    btnListaComandos->setEnabled(static_cast<bool>(l.listaComandos));
    connect(btnListaComandos, &QPushButton::clicked, this, &Tfrm_main::exibirListaComandos);
    connect(btnMenu, &QPushButton::clicked, this, &Tfrm_main::exibirMenu);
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
    connect(cxEdtComando, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto) return;
        const int cursor = cxEdtComando->cursorPosition();
        cxEdtComando->setText(maiusculo);
        cxEdtComando->setCursorPosition(cursor);
    });
    auto* cxButton6 = new QPushButton(QStringLiteral("OK"), pnlComandos);
    cxButton6->setObjectName(QStringLiteral("cxButton6"));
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
    connect(cxLkpModeloVeiculo, &QComboBox::currentIndexChanged, this, [this](int indice) {
        const QString marca = cxLkpModeloVeiculo->itemData(indice, Qt::UserRole + 2).toString();
        lblMarca->setText(marca);
        lblMarca->setVisible(indice > 0);
    });
    return pagina;
}

QWidget* Tfrm_main::montarPaginaMain()
{
    auto* pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("cxTabMain"));
    imgLogo = rotulo(pagina, "imgLogo");
    imgLogo->setAlignment(Qt::AlignCenter);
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

QPushButton* Tfrm_main::botaoMenu(const char* nome, const QString& texto, const std::function<void()>& acao)
{
    auto* b = new QPushButton(texto, cxTabMenu);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    b->setMinimumSize(160, 64);
    b->setFont(fonte(12, true));
    b->setEnabled(static_cast<bool>(acao));
    if (acao) connect(b, &QPushButton::clicked, this, [this, acao] { executarOperacao(acao); });
    return b;
}

QWidget* Tfrm_main::montarPaginaMenu()
{
    cxTabMenu = new QWidget(this);
    cxTabMenu->setObjectName(QStringLiteral("cxTabMenu"));
    const TLancadoresMain& l = m_dep.lancadores;
    const auto comAbrirCaixa = [this](const std::function<void()>& acao) -> std::function<void()> {
        if (!acao) return {};
        return [this, acao] {
            acao();
            atualizarBotaoAbrirCaixa();
        };
    };
    std::function<void()> mensalista;
    if (l.contratoEmPainel) mensalista = [this] {
        cxTabDadosMensalista->setVisible(true);
        exibirPagina(cxTabDadosMensalista);
        m_dep.lancadores.contratoEmPainel(pnlFormsInPanel, 0);
        acompanharFormularioDocado();
    };
    std::function<void()> caixa;
    if (l.fechamentoCaixa) caixa = [this] {
        const QString cod = m_dep.financeiro.getCodCaixaOperador(m_dep.segSistema.UsuarioID());
        m_dep.lancadores.fechamentoCaixa(cod);
    };
    std::function<void()> patio;
    if (l.patio) patio = [this] {
        exibirPagina(cxTabPatio);
        m_dep.lancadores.patio();
    };
    btnAbrirCaixa = botaoMenu("btnAbrirCaixa", QStringLiteral("Abrir Caixa"), [this] {
        m_estado.FCodCaixa = m_dep.financeiro.abrirCaixaOperador(m_dep.segSistema.UsuarioID());
        atualizarBotaoAbrirCaixa();
    });
    auto* voltar = botaoMenu("btnVoltarMenu", QStringLiteral("Voltar"), [this] { exibirPagina(cxTabMain); });
    QPushButton* botoes[] = {
        botaoMenu("btnPessoa", QStringLiteral("Pessoa"), l.pessoa),
        botaoMenu("btnMensalista", QStringLiteral("Mensalista"), mensalista),
        botaoMenu("btnBloqueio", QStringLiteral("Bloqueio"), l.bloqueio),
        botaoMenu("btnMovimento", QStringLiteral("Movimento"), comAbrirCaixa(l.movimento)),
        botaoMenu("btnCaixa", QStringLiteral("Caixa"), comAbrirCaixa(caixa)),
        botaoMenu("btnCaixaGeral", QStringLiteral("Caixa Geral"), comAbrirCaixa(l.caixaGeral)),
        botaoMenu("btnLancamento", QStringLiteral("Lançamento"), comAbrirCaixa(l.lancamento)),
        botaoMenu("btnCartao", QStringLiteral("Cartão"), l.cartao ? std::function<void()>([this] {
            // The card registration reads the reader itself while it is open.
            const bool automatico = m_leitora && m_leitora->Auto();
            if (m_leitora) m_leitora->setAuto(false);
            m_dep.lancadores.cartao();
            if (m_leitora) m_leitora->setAuto(automatico);
        }) : std::function<void()>()),
        botaoMenu("btnPatioMenu", QStringLiteral("Pátio "), patio),
        botaoMenu("btnMovPatio", QStringLiteral("Mov. Pátio "), l.monitoramentoPatio),
        botaoMenu("btnResTabela", QStringLiteral("Res. Tabela"), [] {}),
        btnAbrirCaixa,
        voltar,
    };
    auto* grade = new QGridLayout(cxTabMenu);
    int i = 0;
    for (QPushButton* b : botoes) {
        grade->addWidget(b, i / 4, i % 4);
        ++i;
    }
    grade->setRowStretch(i / 4 + 1, 1);
    return cxTabMenu;
}

// Life ---------------------------------------------------------------------------------------

void Tfrm_main::showEvent(QShowEvent* event)
{
    Tfrm_FormBase::showEvent(event);
    if (!event->spontaneous()) QMetaObject::invokeMethod(this, &Tfrm_main::aoExibir, Qt::QueuedConnection);
}

void Tfrm_main::aoExibir()
{
    if (!isVisible()) return;
    TOperacaoEmCurso operacao(*this);
    if (!m_dep.efetuarLogin || !m_dep.efetuarLogin()) {
        m_estado.FTrocarUsuario = false;
        close();
        return;
    }
    try {
        m_estado.FCodEmpresa = kEmpresaPadrao;
        tm_AtuDataHora->start();
        atualizarDataHora();
        cxPgCtrlDados->setVisible(false);
        exibirMensagem(QString());
        exibirPagina(cxTabMain);
        const QPixmap logo(qv::ini::resolvePathCase(m_dep.funcoes.getPathConfApplication() + QStringLiteral("logo.jpg")));
        if (!logo.isNull()) imgLogo->setPixmap(logo.scaled(480, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        carregarEmpresa();
        if (m_saida) m_saida->carregarFormasPGTO(*this);
        ativarImpressora();
        m_estado.FOperacao = TEstadoMain::Nenhuma;
        limparTela();
        m_estado.FTrocarUsuario = false;
        lblUsuario->setText(m_dep.segSistema.UsuarioNome());

        const std::int64_t usuario = m_dep.segSistema.UsuarioID();
        if (!m_dep.financeiro.existeCaixaAberto(usuario)) m_dep.financeiro.abrirCaixaOperador(usuario);
        m_estado.FCodCaixa = m_dep.financeiro.getCodCaixaOperador(usuario);

        carregarModelosCores();
        atualizarEstatistica();
    } catch (const qv::EAbortoSilencioso&) {
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    m_estado.FOperacao = TEstadoMain::Livre;
    tm_AtuEstatistica->start();
    cxEdtComando->setFocus();
}

void Tfrm_main::ativarImpressora()
{
    try {
        configurarImpressora(m_dep.funcoes, m_dep.impressora);
    } catch (const std::exception&) {
        TFuncoes::msgErroOK(msgErroAtivacaoImpressora());
    }
}

void Tfrm_main::carregarEmpresa()
{
    const TEmpresaRecibo e = lerEmpresaRecibo(m_dep.db, m_estado.FCodEmpresa);
    m_empresa->recibo = e;
    cxlblDisplayEmpresa->setText(e.nmEmpresa);
    cxLblDisplayCNPJ->setText(e.nuCnpj);
}

TEmpresaRecibo Tfrm_main::empresa() const { return m_empresa->recibo; }

void Tfrm_main::carregarTabelasPreco()
{
    const auto ds = m_dep.db.getNovoDataSetSelect(
        QStringLiteral("select * from VORAN_TABELAPRECO where fl_status = 0 and FL_CONVENIO = 0"));
    ds->open();
    m_tabelasPreco.clear();
    for (ds->first(); !ds->eof(); ds->next())
        m_tabelasPreco.push_back({qv::textoCampo(ds->fieldByName(QStringLiteral("HANDLE25"))),
                                  qv::textoCampo(ds->fieldByName(QStringLiteral("DE_TABELAPRECO"))),
                                  static_cast<int>(ds->fieldByName(QStringLiteral("NU_VIASTICKETENTRADA")).asInt64())});
    ds->transaction().commit();
    cxLkpCmbTabelaPreco->clear();
    for (const TTabelaPreco& t : m_tabelasPreco) cxLkpCmbTabelaPreco->addItem(t.descricao, t.handle25);
}

void Tfrm_main::carregarModelosCores()
{
    m_usaMarcaModelo = m_dep.parametros.getParamUsaMarcaModelo();
    m_usaCorVeiculo = m_dep.parametros.getParamUsaCorVeiculo();
    pnlMarcaModelo->setVisible(m_usaMarcaModelo);
    pnlCor->setVisible(m_usaCorVeiculo);
    cxLkpModeloVeiculo->clear();
    cxLkpCorVeiculo->clear();
    if (m_usaCorVeiculo) {
        const auto ds = m_dep.db.getNovoDataSetSelect(QStringLiteral("select * from GEN_COR"));
        ds->open();
        cxLkpCorVeiculo->addItem(QString());
        for (ds->first(); !ds->eof(); ds->next())
            cxLkpCorVeiculo->addItem(qv::textoCampo(ds->fieldByName(QStringLiteral("NM_COR"))),
                                     QVariant::fromValue<qlonglong>(ds->fieldByName(QStringLiteral("ID")).asInt64()));
        ds->transaction().commit();
    }
    if (m_usaMarcaModelo) {
        const auto ds = m_dep.db.getNovoDataSetSelect(
            QStringLiteral("select a.*, b.NM_MARCA from GEN_MARCA_MODELO a left join GEN_MARCA b on b.ID = a.GEN_MARCA_ID"));
        ds->open();
        cxLkpModeloVeiculo->addItem(QString());
        for (ds->first(); !ds->eof(); ds->next()) {
            cxLkpModeloVeiculo->addItem(qv::textoCampo(ds->fieldByName(QStringLiteral("NM_MODELO"))),
                                        QVariant::fromValue<qlonglong>(ds->fieldByName(QStringLiteral("ID")).asInt64()));
            const int i = cxLkpModeloVeiculo->count() - 1;
            cxLkpModeloVeiculo->setItemData(i, qv::textoCampo(ds->fieldByName(QStringLiteral("GEN_MARCA_ID"))), Qt::UserRole + 1);
            cxLkpModeloVeiculo->setItemData(i, qv::textoCampo(ds->fieldByName(QStringLiteral("NM_MARCA"))), Qt::UserRole + 2);
        }
        ds->transaction().commit();
    }
    lblMarca->setVisible(false);
}

void Tfrm_main::setIntervalos(std::chrono::milliseconds limparTela, std::chrono::milliseconds estatistica)
{
    tmr_limparTela->setInterval(limparTela);
    tm_AtuEstatistica->setInterval(estatistica);
}

void Tfrm_main::atualizarDataHora()
{
    const QDateTime agora = QDateTime::currentDateTime();
    cxLblData->setText(agora.toString(QStringLiteral("dd/MM/yyyy")));
    cxLblHora->setText(agora.toString(QStringLiteral("hh:mm:ss")));
}

void Tfrm_main::atualizarEstatistica()
{
    try {
        const TContadoresPatio c = contarPatio(m_dep.db, m_estado.FCodEmpresa);
        cxLblRotativo->setText(QString::number(c.rotativo));
        cxLblMensalista->setText(QString::number(c.mensalista));
        m_falhaEstatistica.recuperou();
    } catch (const std::exception& e) {
        // A counter refresh that fails is tried again at the next tick.
        qv::falhaSemOperador(e, m_falhaEstatistica);
    }
}

void Tfrm_main::exibirMensagem(const QString& texto) { cxlblMensagem->setText(texto); }

void Tfrm_main::exibirPagina(QWidget* pagina)
{
    cxPgCentral->setCurrentWidget(pagina);
    if (pagina == cxTabMenu) atualizarBotaoAbrirCaixa();
}

void Tfrm_main::exibirPaginaSaida() { exibirPagina(cxTabSaida); }

void Tfrm_main::exibirMenu() { exibirPagina(cxTabMenu); }

void Tfrm_main::atualizarBotaoAbrirCaixa()
{
    btnAbrirCaixa->setEnabled(false);
    if (cxPgCentral->currentWidget() != cxTabMenu) return;
    try {
        btnAbrirCaixa->setEnabled(!m_dep.financeiro.existeCaixaAberto(m_dep.segSistema.UsuarioID()));
    } catch (const std::exception&) {
        // Left disabled: the register's state cannot be told.
    }
}

void Tfrm_main::setSaida(std::unique_ptr<TSaidaMain> saida) { m_saida = std::move(saida); }

// Reset --------------------------------------------------------------------------------------

void Tfrm_main::limparTela()
{
    if (m_estado.FOperacao == TEstadoMain::Livre) {
        const QWidget* atual = cxPgCentral->currentWidget();
        if (atual == cxTabMenu || atual == cxTabPatio) exibirPagina(cxTabMain);
        return;
    }
    exibirMensagem(QStringLiteral("Aguade..."));
    m_estado.limparPassagem();
    pnlComandos->setVisible(true);
    cxEdtComando->setEnabled(true);
    cxEdtComando->clear();
    cxEdtComando->setFocus();
    cxPgCtrlDados->setVisible(false);
    cxPgCtrlDados->setCurrentWidget(cxTabVazia);
    exibirPagina(cxTabMain);
    cxLkpModeloVeiculo->setCurrentIndex(-1);
    cxLkpCorVeiculo->setCurrentIndex(-1);
    lblMarca->setVisible(false);
    try {
        carregarTabelasPreco();
    } catch (const std::exception& e) {
        m_dep.funcoes.addLog(QString::fromUtf8(e.what()));
    }
    if (m_saida) m_saida->limparTela(*this);
    exibirMensagem(kMsgCaixaLivre);
    m_estado.FOperacao = TEstadoMain::Livre;
}

void Tfrm_main::iniciarLimpezaTela() { tmr_limparTela->start(); }

// Operations ---------------------------------------------------------------------------------

Tfrm_main::TOperacaoEmCurso::TOperacaoEmCurso(Tfrm_main& janela) : m_janela(janela)
{
    ++m_janela.m_operacoes;
    m_janela.tmr_limparTela->stop();
}

Tfrm_main::TOperacaoEmCurso::~TOperacaoEmCurso() { --m_janela.m_operacoes; }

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
    if (operacaoEmCurso()) return;
    executarOperacao([this] { despachar(); }, {kRotuloComando, {}});
}

bool Tfrm_main::comandoCabe()
{
    // The box is sought in the movement's card column, the widest of those it reads.
    const QString aviso = m_colunas.verificar(kRotuloComando, cxEdtComando->text(), QStringLiteral("VORAN_MOVTO"),
                                              QStringLiteral("NU_SMARTCARD"));
    if (aviso.isEmpty()) return true;
    TFuncoes::msgAvisoOK(aviso);
    cxEdtComando->setFocus();
    cxEdtComando->selectAll();
    return false;
}

void Tfrm_main::despachar()
{
    if (!comandoCabe()) return;
    TConfigComando config;
    config.usaSmartCard = m_dep.parametros.getParamUsaSmartCard();
    config.modeloSmartCard = m_dep.parametros.getParamSmartCardModelo();
    config.usaCodBar = m_dep.parametros.getParamUsaCodBar();
    config.tipoCodBar = m_dep.parametros.getParamTipoCodBar();
    config.ignoraDVCodBar = m_dep.parametros.getParamIguinoraDVCodBar();
    config.prefixoChave = m_dep.funcoes.getIDGenerator();
    const auto lerCartao = [this] { return m_leitora ? m_leitora->getNumSmartCard() : QString(); };
    const TComando c = classificarComando(cxEdtComando->text(), m_estado.FNUSmartCard, lerCartao, config);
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

    cxEdtComando->setEnabled(false);
    switch (c.tipo) {
    case TTipoComando::Cartao: passagemCartao(); break;
    case TTipoComando::TicketChave:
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
    const QString argumento = texto.mid(3, 100).trimmed();
    QString contrato;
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
    acompanharFormularioDocado();
}

void Tfrm_main::acompanharFormularioDocado()
{
    const auto formularios = pnlFormsInPanel->findChildren<Tfrm_FormBase*>(Qt::FindDirectChildrenOnly);
    if (!formularios.isEmpty())
        connect(formularios.back(), &QDialog::finished, this, &Tfrm_main::voltarAoComando, Qt::UniqueConnection);
}

void Tfrm_main::voltarAoComando()
{
    limparTela();
    if (cxPgCentral->currentWidget() == cxTabDadosMensalista) exibirPagina(cxTabMain);
    pnlComandos->setVisible(true);
    cxEdtComando->setEnabled(true);
    cxEdtComando->setFocus();
}

void Tfrm_main::passagemCartao()
{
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
    m_estado.FDHEntrada = QDateTime();
    if (pua && !online && m_leitora) m_estado.FDHEntrada = m_leitora->getDataHoraEntrada();
    m_estado.FNURecibo = m_entrada.getReciboSmartCard(cartao, m_estado.FDHEntrada);
    if (m_estado.FNURecibo.isEmpty() && !online) {
        // An offline dispenser's card: its entry is registered now, on the way to the exit.
        m_estado.FOperacao = TEstadoMain::Entrada;
        m_estado.FDEPlaca = kSemPlaca;
        if (pua) {
            m_estado.FDHEntrada = m_leitora ? m_leitora->getDataHoraEntrada() : QDateTime();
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
    if (m_saida) {
        m_saida->prepararSaida(*this);
        return;
    }
    m_estado.FOperacao = TEstadoMain::Saida;
    exibirPaginaSaida();
}

// Entry --------------------------------------------------------------------------------------

void Tfrm_main::prepararEntrada()
{
    if (m_estado.FOperacao == TEstadoMain::Entrada) return;
    m_estado.FOperacao = TEstadoMain::Entrada;
    m_estado.FDHEntrada = m_dep.db.getDataHoraServidor();
    exibirMensagem(kMsgEntrada);
    if (verificarBloqueio(m_estado.FDEPlaca)) return;
    if (!verificarContrato(m_estado.FDEPlaca)) {
        cxPgCtrlDados->setVisible(true);
        cxPgCtrlDados->setCurrentWidget(cxTabEntrada);
        const int padrao = cxLkpCmbTabelaPreco->findData(kTabelaPrecoPadrao);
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

bool Tfrm_main::verificarBloqueio(const QString& placa)
{
    const auto motivo = m_entrada.getBloqueio(placa);
    if (!motivo) return false;
    return TFuncoes::msgPerigoSimNao(perguntaBloqueio(*motivo)) != qv::ui::mrYes;
}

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
    if (!podeRegistrar) return;
    m_estado.FOperacao = TEstadoMain::Entrada;
    if (gravarMovtoEntrada().isEmpty()) {
        limparTela();
        return;
    }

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
    const int vias = indice >= 0 && indice < static_cast<int>(m_tabelasPreco.size()) ? m_tabelasPreco[indice].viasEntrada : 0;

    // The entry is written: the screen lets it go before printing, so that nothing can write
    // it a second time, whatever the printer does.
    limparTela();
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
        TFuncoes::msgErroOK(e.texto());
    }
    if (m_dep.parametros.getParamRegistraSaidaBaixa()) liberarAcesso();
    cxEdtComando->setEnabled(true);
    cxEdtComando->clear();
    cxEdtComando->setFocus();
    iniciarLimpezaTela();
}

QString Tfrm_main::gravarMovtoEntrada()
{
    TDadosEntrada d;
    d.placa = m_estado.FDEPlaca;
    d.cartao = m_estado.FNUSmartCard;
    d.dhEntrada = m_estado.FDHEntrada;
    d.mesmaEntradaDoCartao = m_dep.parametros.getParamUsaExpedidorEntrada();
    d.cartaoPerdido = m_estado.FCMD == kPerdaSmartCard;
    d.codTabelaPreco = cxLkpCmbTabelaPreco->currentData().toString();
    d.codEmpresa = m_estado.FCodEmpresa;
    d.usuarioId = m_dep.segSistema.UsuarioID();
    if (m_estado.FEhMensalista) {
        d.contrato = TContratoVeiculo{m_estado.FIDACSCredenciado, m_estado.FCodTipoControleAcessoCred,
                                      m_estado.FCodFatContrato, m_estado.FCodContratoVeiculo, m_estado.FCodCategoria,
                                      m_estado.FNMCliente};
    }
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
    m_estado.FNURecibo = movto->handle25;
    m_estado.FDEPlaca = movto->placa;
    m_estado.FNUSmartCard = movto->nuSmartCard;
    if (movto->gravadoAposQueda) TFuncoes::msgAvisoOK(TFalhaBanco::kMsgOperacaoGravada);
    return m_estado.FNURecibo;
}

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
        if (escolha != kPerdaSmartCard) return;
        if (m_dep.parametros.getParamUsaSmartCard()) TFuncoes::msgAvisoOK(kMsgColoqueCartao);
        if (!m_dep.parametros.getParamUsaCodBar()) return;
        // The lost card's movement is paid at once: without a register it would stay open.
        if (!garantirCaixaAberto()) return;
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
        if (m_gate && m_dep.parametros.getParamSvrAcessoAcessa()) m_gate->send(kComandoLiberar);
    } catch (const std::exception&) {
        // The gate command is silent: the operation it follows is already written.
    }
}

// Card events --------------------------------------------------------------------------------

void Tfrm_main::aoInserirCartao()
{
    if (operacaoEmCurso() || !m_estado.FNUSmartCard.trimmed().isEmpty()) return;
    executarOperacao([this] {
        // The replacement of a lost card leaves with this exit time on it.
        if (m_estado.FCMD == kPerdaSmartCard && m_leitora) m_leitora->setDataHoraSaida(m_dep.db.getDataHoraServidor());
        despachar();
    });
}

void Tfrm_main::aoRetirarCartao()
{
    if (operacaoEmCurso()) return;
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
        if (tratarTecla(tecla)) return true;
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (objeto == cxEdtComando) {
            aoDigitarComando(tecla);
            if (enter) {
                processarComando();
                return true;
            }
        } else if (enter && objeto == cxLkpCmbTabelaPreco) {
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

void Tfrm_main::imprimirPaginaTeste()
{
    if (operacaoEmCurso()) return;
    executarOperacao([this] {
        m_impressao->imprimirPaginaTeste(
            m_dep.funcoes.getINIParam(QStringLiteral("PRINT"), QStringLiteral("PRINTNAME"), QString()),
            m_dep.db.getDataHoraServidor());
    });
}

// Change of user and close -------------------------------------------------------------------

void Tfrm_main::trocarUsuario()
{
    if (operacaoEmCurso()) return;
    m_dep.impressora.desativar();
    m_dep.segSistema.logoff();
    m_estado.FTrocarUsuario = true;
    close();
}

void Tfrm_main::closeEvent(QCloseEvent* event)
{
    tmr_limparTela->stop();
    if (m_estado.FTrocarUsuario) {
        event->ignore();
        m_estado.FCodCaixa.clear();
        tm_AtuEstatistica->stop();
        tm_AtuDataHora->stop();
        // Shown again: the first-show steps run, the login among them.
        QMetaObject::invokeMethod(
            this,
            [this] {
                hide();
                show();
            },
            Qt::QueuedConnection);
        return;
    }
    Tfrm_FormBase::closeEvent(event);
}
