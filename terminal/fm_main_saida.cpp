#include "terminal/fm_main_saida.h"

#include "backoffice/framework/texto_moeda.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_conversao.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/escpos/erro.h"
#include "platform/ui/msgbox.h"
#include "services/cash_prompts.h"
#include "services/un_ComandoTerminal.h"
#include "services/un_ConfigImpressora.h"
#include "services/un_DocumentosImpressora.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_ImpressaoRecibos.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy - hh:mm:ss");

QLabel* valor(QWidget* pai, const char* nome)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QLatin1String(nome));
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* rotulo(QWidget* pai, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 4);
    l->setFont(f);
    return l;
}

// Runs `acao` when Enter is pressed in the control.
class EnterFilter final : public QObject {
public:
    EnterFilter(QObject* pai, std::function<void()> acao) : QObject(pai), m_acao(std::move(acao)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
        m_acao();
        return true;
    }

private:
    std::function<void()> m_acao;
};

void aoEnter(QWidget* controle, std::function<void()> acao)
{
    controle->installEventFilter(new EnterFilter(controle, std::move(acao)));
}

}  // namespace

TSaidaPagina::TSaidaPagina(Tfrm_main& janela, TDependenciasSaida dependencias)
    : m_janela(janela),
      m_dep(std::move(dependencias)),
      m_consulta(m_dep.db),
      m_baixa(m_dep.db, m_dep.parametros, m_dep.financeiro, m_dep.faturamento, m_dep.caixa, m_dep.acesso, m_dep.voran)
{
    if (!m_dep.esperaCartao)
        m_dep.esperaCartao = [](std::chrono::milliseconds ms) { QThread::msleep(static_cast<unsigned long>(ms.count())); };
    if (!m_dep.dadosCliente) {
        m_dep.dadosCliente = [this](TDadosClienteSaida& dados) {
            return fm_DadosCliente::getDadosCliente(m_dep.segSistema, m_dep.nomeSistema, m_dep.db, dados, &m_janela);
        };
    }
    montarTela(*janela.paginaSaida());
}

void TSaidaPagina::montarTela(QWidget& pagina)
{
    pnlTempo = new QGroupBox(QStringLiteral("Permanência"), &pagina);
    pnlTempo->setObjectName(QStringLiteral("pnlTempo"));
    lblEntrada = valor(pnlTempo, "lblEntrada");
    lblSaida = valor(pnlTempo, "lblSaida");
    lblTempo = valor(pnlTempo, "lblTempo");
    lblLiberado = valor(pnlTempo, "lblLiberado");
    auto* tempo = new QFormLayout(pnlTempo);
    tempo->addRow(rotulo(pnlTempo, QStringLiteral("Entrada:")), lblEntrada);
    tempo->addRow(rotulo(pnlTempo, QStringLiteral("Saída:")), lblSaida);
    tempo->addRow(rotulo(pnlTempo, QStringLiteral("Tempo:")), lblTempo);
    tempo->addRow(rotulo(pnlTempo, QStringLiteral("Liberado:")), lblLiberado);

    pnlConvenio = new QGroupBox(QStringLiteral("Convênio"), &pagina);
    pnlConvenio->setObjectName(QStringLiteral("pnlConvenio"));
    cxEdtNumConvenio = new QLineEdit(pnlConvenio);
    cxEdtNumConvenio->setObjectName(QStringLiteral("cxEdtNumConvenio"));
    cxEdtNumConvenio->setMaximumWidth(120);
    lblConvenio = rotulo(pnlConvenio, QString());
    lblConvenio->setObjectName(QStringLiteral("lblConvenio"));
    auto* convenio = new QHBoxLayout(pnlConvenio);
    convenio->addWidget(rotulo(pnlConvenio, QStringLiteral("Número:")));
    convenio->addWidget(cxEdtNumConvenio);
    convenio->addWidget(lblConvenio, 1);

    pnlValores = new QGroupBox(QStringLiteral("Pagamento"), &pagina);
    pnlValores->setObjectName(QStringLiteral("pnlValores"));
    cxEdtValSubTotal = valor(pnlValores, "cxEdtValSubTotal");
    cxEdtValorReceber = valor(pnlValores, "cxEdtValorReceber");
    cxEdtTroco = valor(pnlValores, "cxEdtTroco");
    cxLkpCmbFormaPGTO = new QComboBox(pnlValores);
    cxLkpCmbFormaPGTO->setObjectName(QStringLiteral("cxLkpCmbFormaPGTO"));
    cxCurValorFormaPGTO = new QLineEdit(pnlValores);
    cxCurValorFormaPGTO->setObjectName(QStringLiteral("cxCurValorFormaPGTO"));
    cxCurValorFormaPGTO->setAlignment(Qt::AlignRight);
    btnAddFormaPGTO = new QPushButton(QStringLiteral("Adicionar"), pnlValores);
    btnAddFormaPGTO->setObjectName(QStringLiteral("btnAddFormaPGTO"));
    grdFormaPGTO = new QTableWidget(0, 3, pnlValores);
    grdFormaPGTO->setObjectName(QStringLiteral("grdFormaPGTO"));
    grdFormaPGTO->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Valor"), QStringLiteral("Troco")});
    grdFormaPGTO->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdFormaPGTO->verticalHeader()->setVisible(false);
    grdFormaPGTO->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFormaPGTO->setFocusPolicy(Qt::NoFocus);
    auto* valores = new QGridLayout(pnlValores);
    valores->addWidget(rotulo(pnlValores, QStringLiteral("Sub-Total:")), 0, 0);
    valores->addWidget(cxEdtValSubTotal, 0, 1, 1, 2);
    valores->addWidget(cxLkpCmbFormaPGTO, 1, 0);
    valores->addWidget(cxCurValorFormaPGTO, 1, 1);
    valores->addWidget(btnAddFormaPGTO, 1, 2);
    valores->addWidget(grdFormaPGTO, 2, 0, 1, 3);
    valores->addWidget(rotulo(pnlValores, QStringLiteral("Total:")), 3, 0);
    valores->addWidget(cxEdtValorReceber, 3, 1, 1, 2);
    valores->addWidget(rotulo(pnlValores, QStringLiteral("Troco:")), 4, 0);
    valores->addWidget(cxEdtTroco, 4, 1, 1, 2);

    ImageAcesso_01 = new QLabel(&pagina);
    ImageAcesso_01->setObjectName(QStringLiteral("ImageAcesso_01"));
    ImageAcesso_01->setMinimumSize(320, 240);
    ImageAcesso_01->setAlignment(Qt::AlignCenter);
    ImageAcesso_01->setFrameShape(QFrame::StyledPanel);

    pnlMensalista = new QWidget(&pagina);
    pnlMensalista->setObjectName(QStringLiteral("pnlMensalista"));
    auto* mensalista = new QVBoxLayout(pnlMensalista);
    auto* lblMensalista = valor(pnlMensalista, "lblMensalista");
    lblMensalista->setText(QStringLiteral("MENSALISTA"));
    lblMensalista->setAlignment(Qt::AlignCenter);
    mensalista->addWidget(lblMensalista);
    pnlMensalista->setVisible(false);

    btnBaixar = new QPushButton(QStringLiteral("BAIXAR"), &pagina);
    btnBaixar->setObjectName(QStringLiteral("btnBaixar"));
    btnCliente = new QPushButton(QStringLiteral("CLIENTE"), &pagina);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    // Enter on a focused button presses it: the operator's flow is amount, Enter, Enter.
    for (QPushButton* b : {btnAddFormaPGTO, btnBaixar}) b->setAutoDefault(true);
    btnCliente->setAutoDefault(false);
    for (QPushButton* b : {btnBaixar, btnCliente}) {
        b->setMinimumHeight(48);
        QFont f = b->font();
        f.setPointSize(f.pointSize() + 6);
        f.setBold(true);
        b->setFont(f);
    }

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(pnlTempo);
    esquerda->addWidget(pnlConvenio);
    esquerda->addWidget(pnlMensalista);
    esquerda->addWidget(ImageAcesso_01, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnCliente);
    botoes->addWidget(btnBaixar);
    auto* direita = new QVBoxLayout;
    direita->addWidget(pnlValores, 1);
    direita->addLayout(botoes);
    auto* layout = new QHBoxLayout(&pagina);
    layout->addLayout(esquerda, 1);
    layout->addLayout(direita, 1);

    aoEnter(cxEdtNumConvenio, [this] { validarConvenio(); });
    aoEnter(cxLkpCmbFormaPGTO, [this] {
        cxCurValorFormaPGTO->setFocus();
        cxCurValorFormaPGTO->selectAll();
    });
    aoEnter(cxCurValorFormaPGTO, [this] { addFormaPGTO(); });
    connect(btnAddFormaPGTO, &QPushButton::clicked, this, [this] { addFormaPGTO(); });
    connect(btnBaixar, &QPushButton::clicked, this, [this] { registrarSaida(); });
    connect(btnCliente, &QPushButton::clicked, this, [this] { exibirDadosCliente(); });
}

QString TSaidaPagina::reais(qv::Currency v) { return QStringLiteral("R$ ") + QString::fromStdString(v.toString(2, ',')); }

bool TSaidaPagina::cartaoPerdido() const { return m_janela.estado().FCMD == Tfrm_main::kPerdaSmartCard; }

void TSaidaPagina::prepararSaida(Tfrm_main& janela)
{
    TEstadoMain& e = janela.estado();
    if (e.FOperacao == TEstadoMain::Saida) {
        // Another input (a card laid down) while an exit is in hand leaves that exit as it is.
        if (m_movto) {
            e.FNURecibo = m_movto->handle25;
            e.FNUSmartCard = m_cartao;
        }
        return;
    }
    // The register is read at every exit: one opened from the menu, or closed and opened
    // again, is the one the exit goes into.
    const std::int64_t usuario = m_dep.segSistema.UsuarioID();
    e.FCodCaixa = m_dep.financeiro.existeCaixaAberto(usuario) ? m_dep.financeiro.getCodCaixaOperador(usuario)
                                                              : m_dep.financeiro.abrirCaixaOperador(usuario);
    if (e.FCodCaixa.trimmed().isEmpty()) throw qv::EAbortoSilencioso();

    m_movto = m_consulta.movtoAberto(e.FNURecibo);
    if (!m_movto) throw std::runtime_error(kMsgNaoLocalizado.toStdString());
    // A load that failed at the window's show is made up here; a failure now is the dispatch's.
    if (m_formas.empty()) carregarFormasPGTO(janela);
    e.FOperacao = TEstadoMain::Saida;
    if (QWidget* comandos = janela.findChild<QWidget*>(QStringLiteral("pnlComandos"))) comandos->setVisible(false);
    janela.exibirPaginaSaida();
    btnBaixar->setEnabled(true);

    e.FDEPlaca = m_movto->placa;
    m_cartao = e.FNUSmartCard;
    janela.exibirMensagem(QStringLiteral("SAÍDA DE VEÍCULO( ") + e.FDEPlaca + QStringLiteral(" )"));
    m_codCategoria = m_movto->codCategoria;
    m_codProduto = m_movto->codProduto;
    lerContrato();
    e.FDHEntrada = m_movto->dhEntrada;
    m_dhSaida = m_dep.db.getDataHoraServidor();
    QPixmap foto;
    if (m_movto->imagem && foto.loadFromData(*m_movto->imagem, "JPEG"))
        ImageAcesso_01->setPixmap(foto.scaled(ImageAcesso_01->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        ImageAcesso_01->clear();
    m_cliente = TDadosClienteSaida{};
    m_cliente.placa = e.FDEPlaca;
    m_cliente.codCor = m_movto->codCor;
    m_cliente.nomeCor = m_movto->nomeCor;
    m_cliente.codModelo = m_movto->codModelo;
    m_cliente.nomeModelo = m_movto->nomeModelo;
    m_cliente.codMarca = m_movto->codMarca;
    m_cliente.nomeMarca = m_movto->nomeMarca;
    lblEntrada->setText(e.FDHEntrada.toString(kFormatoData));
    lblSaida->setText(m_dhSaida.toString(kFormatoData));

    calcularValor();
    if (e.FOperacao != TEstadoMain::Saida) return;  // no bands: the screen was reset

    const bool mensalista = m_contrato.has_value();
    pnlMensalista->setVisible(mensalista && e.FCMD.isEmpty());
    pnlTempo->setVisible(!(mensalista && e.FCMD.isEmpty()));
    pnlValores->setVisible(!(mensalista && e.FCMD.isEmpty()));
    pnlConvenio->setVisible(!(mensalista && e.FCMD.isEmpty()));
    if (cartaoPerdido()) {
        cxEdtNumConvenio->setEnabled(false);
        btnBaixar->setFocus();
    } else if (mensalista) {
        btnBaixar->setFocus();
    } else {
        cxEdtNumConvenio->setFocus();
    }
}

void TSaidaPagina::lerContrato()
{
    TEstadoMain& e = m_janela.estado();
    m_contrato = m_janela.servicoEntrada().getContrato(e.FDEPlaca);
    e.FEhMensalista = m_contrato.has_value();
    if (!m_contrato) return;
    e.FIDACSCredenciado = m_contrato->idCredenciado;
    e.FCodTipoControleAcessoCred = m_contrato->tipoControleAcesso;
    e.FCodFatContrato = m_contrato->codFatContrato;
    e.FCodContratoVeiculo = m_contrato->codContratoVeiculo;
    e.FNMCliente = m_contrato->nmCliente;
    if (!m_contrato->codCategoria.isEmpty()) m_codCategoria = m_contrato->codCategoria;
    e.FCodCategoria = m_codCategoria;
}

void TSaidaPagina::calcularValor()
{
    const bool convenio = m_numConvenio > 0;
    const auto faixas = m_dep.voran.getFaixas(convenio ? m_codCategConvenio : m_codCategoria, m_numConvenio);
    if (faixas.empty()) {
        TFuncoes::msgAvisoOK(kMsgSemFaixas + TFuncoes::getMsgContateSuporte());
        m_janela.limparTela();
        return;
    }
    qv::VoranPriceInput in;
    in.dhEntrada = m_janela.estado().FDHEntrada;
    in.dhSaida = m_dhSaida;
    in.convenio = convenio;
    in.ehMensalista = m_contrato.has_value();
    in.codTipoControleAcessoCred = m_contrato ? m_contrato->codTipoControleAcessoCred() : QString();
    in.minimoUmMinuto = cartaoPerdido();
    m_preco = qv::priceOverBands(faixas, in);
    // A new price starts the payments again: nothing taken for the old one stays.
    m_pagamentos = qv::PaymentGrid(m_preco.valorPedenteBaixa());
    lblTempo->setText(qv::stayText(m_preco.stay));
    lblLiberado->setText(m_preco.dhLiberado.toString(kFormatoData));
    exibirPagamentos();
}

void TSaidaPagina::exibirValores()
{
    cxEdtValSubTotal->setText(reais(m_preco.valorReceber()));
    cxEdtValorReceber->setText(reais(m_pagamentos.kept()));
    cxEdtTroco->setText(reais(m_pagamentos.change()));
    cxCurValorFormaPGTO->setText(QString::fromStdString(m_pagamentos.pending().toString(2, ',')));
}

void TSaidaPagina::exibirPagamentos()
{
    const auto& linhas = m_pagamentos.rows();
    grdFormaPGTO->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
        const qv::PaymentRow& r = linhas[static_cast<std::size_t>(i)];
        grdFormaPGTO->setItem(i, 0, new QTableWidgetItem(r.descricao));
        for (const auto& [coluna, v] : {std::pair{1, r.valor}, std::pair{2, r.troco}}) {
            auto* item = new QTableWidgetItem(QString::fromStdString(v.toString(2, ',')));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdFormaPGTO->setItem(i, coluna, item);
        }
    }
    exibirValores();
}

void TSaidaPagina::validarConvenio()
{
    try {
        const QString texto = cxEdtNumConvenio->text().trimmed();
        if (!texto.isEmpty()) {
            bool numero = false;
            const int n = texto.toInt(&numero);
            // The number changes only when its agreement is found.
            const auto convenio = numero ? m_consulta.convenio(n) : std::nullopt;
            if (!convenio) {
                TFuncoes::msgAvisoOK(kMsgConvenioInvalido);
                cxEdtNumConvenio->setText(QStringLiteral("0"));
                cxEdtNumConvenio->setFocus();
                return;
            }
            m_numConvenio = convenio->numero;
            m_codCategConvenio = convenio->handle25;
            m_descConvenio = convenio->descricao;
            m_codProduto = convenio->codProduto;
            lblConvenio->setText(m_descConvenio);
        }
        calcularValor();
        cxLkpCmbFormaPGTO->setFocus();
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

void TSaidaPagina::addFormaPGTO()
{
    const int i = cxLkpCmbFormaPGTO->currentIndex();
    if (i < 0 || i >= static_cast<int>(m_formas.size())) return;
    const qv::TLeituraMoeda lido = qv::lerMoedaDigitada(cxCurValorFormaPGTO->text(), true);
    if (!lido.valor) {
        TFuncoes::msgAvisoOK(qv::msgValorPagamento(cxCurValorFormaPGTO->text(), lido.recusa));
        cxCurValorFormaPGTO->setFocus();
        return;
    }
    const auto resultado = m_pagamentos.enter(m_formas[static_cast<std::size_t>(i)], *lido.valor);
    if (qv::PaymentGrid::refused(resultado)) {
        TFuncoes::msgAvisoOK(qv::PaymentGrid::refusalText(resultado));
        cxCurValorFormaPGTO->setFocus();
        return;
    }
    exibirPagamentos();
    if (m_pagamentos.pending().isZero())
        btnBaixar->setFocus();
    else
        cxLkpCmbFormaPGTO->setFocus();
}

void TSaidaPagina::exibirDadosCliente()
{
    TDadosClienteSaida dados = m_cliente;
    if (!m_dep.dadosCliente(dados)) return;
    m_cliente = dados;
    TEstadoMain& e = m_janela.estado();
    e.FDEPlaca = dados.placa;
    e.FNomeCor = dados.nomeCor;
    e.FNomeModelo = dados.nomeModelo;
    e.FCodMarca = dados.codMarca;
    e.FNomeMarca = dados.nomeMarca;
}

qv::terminal::TBaixa TSaidaPagina::baixaAtual() const
{
    const TEstadoMain& e = m_janela.estado();
    qv::terminal::TBaixa b;
    b.handle25 = m_movto ? m_movto->handle25 : e.FNURecibo;
    b.placa = e.FDEPlaca;
    b.cartao = m_cartao;
    b.dhSaida = m_dhSaida;
    b.codCategoria = m_codCategoria;
    b.preco = m_preco;
    if (m_numConvenio > 0) {
        b.codCategConvenio = m_codCategConvenio;
        b.descConvenio = m_descConvenio;
    }
    b.codProduto = m_codProduto;
    b.pagamentos = m_pagamentos;
    b.cliente = m_cliente.cliente;
    b.codModelo = m_cliente.codModelo;
    b.codCor = m_cliente.codCor;
    b.contrato = m_contrato;
    b.codCaixa = e.FCodCaixa;
    b.usuarioId = m_dep.segSistema.UsuarioID();
    return b;
}

bool TSaidaPagina::tentarCartao()
{
    if (TFuncoes::msgAvisoOKCancela(kMsgSemCartao) != qv::ui::mrOk) return false;
    m_dep.esperaCartao(std::chrono::milliseconds(1000));
    return true;
}

void TSaidaPagina::registrarSaida()
{
    if (m_janela.operacaoEmCurso() || m_janela.estado().FOperacao != TEstadoMain::Saida) return;
    Tfrm_main::TOperacaoEmCurso operacao(m_janela);
    btnBaixar->setEnabled(false);
    const bool comCartao = m_dep.parametros.getParamUsaSmartCard()
                           && m_dep.parametros.getParamSmartCardModelo() == qv::terminal::kModeloPUA310V0;
    using qv::terminal::TSituacaoBaixa;
    try {
        const auto feita = m_baixa.baixar(baixaAtual(), comCartao ? m_janela.leitora() : nullptr,
                                          [this] { return tentarCartao(); });
        switch (feita.situacao) {
        case TSituacaoBaixa::Baixada:
            if (feita.gravadaAposQueda) TFuncoes::msgAvisoOK(TFalhaBanco::kMsgOperacaoGravada);
            concluirSaida(feita);
            return;
        case TSituacaoBaixa::CartaoCancelado:
            m_janela.limparTela();
            return;
        case TSituacaoBaixa::MovtoNaoLocalizado:
            if (TFuncoes::msgConfirmacaoSimNao(feita.mensagem()) == 0) {
                m_janela.limparTela();
            } else if (auto* comando = m_janela.findChild<QLineEdit*>(QStringLiteral("cxEdtComando"))) {
                comando->setEnabled(true);
                comando->setFocus();
            }
            break;
        default:
            TFuncoes::msgAvisoOK(feita.mensagem());
            break;
        }
    } catch (const qv::EAbortoSilencioso&) {
        // Already told.
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    btnBaixar->setEnabled(true);
}

void TSaidaPagina::concluirSaida(const qv::terminal::TBaixaFeita& feita)
{
    const TEstadoMain& e = m_janela.estado();
    TReciboSaida recibo;
    recibo.cdRecibo = QString::number(qv::terminal::numeroRecibo(m_movto ? m_movto->handle25 : e.FNURecibo));
    recibo.dhEntrada = feita.dhEntrada;
    recibo.dhSaida = feita.dhSaida.value_or(QDateTime());
    recibo.deTabelaPreco = feita.deTabelaPreco;
    recibo.dePlaca = e.FDEPlaca;
    recibo.nuSmartcard = feita.nuSmartCard.toLongLong();
    recibo.txObservacao = feita.txObservacao;
    recibo.dePermanencia = lblTempo->text();
    recibo.deLiberado = lblLiberado->text();
    recibo.vlRecebido = m_contrato ? qv::Currency() : m_pagamentos.kept();
    recibo.nmCliente = e.FNMCliente;
    if (m_dep.parametros.getParamUsaMarcaModelo() && !m_cliente.nomeMarca.trimmed().isEmpty()
        && !m_cliente.nomeModelo.trimmed().isEmpty())
        recibo.nmMarca = m_cliente.nomeMarca + QStringLiteral(" - ") + m_cliente.nomeModelo;
    if (m_dep.parametros.getParamUsaCorVeiculo()) recibo.nmCor = m_cliente.nomeCor;
    const bool registraSaida = m_dep.parametros.getParamRegistraSaidaBaixa();
    const bool mensalista = m_contrato.has_value();
    const int vias = m_movto ? m_movto->viasReciboSaida : 1;

    TComplementoReciboSaida complemento;
    for (const auto& r : m_pagamentos.rows()) complemento.pagamentos.push_back({r.descricao, r.valor});
    complemento.valorTotalTroco = m_pagamentos.change();
    complemento.usaNFS = m_dep.parametros.getParamUsaNFS();
    complemento.numRPS = QString::number(feita.numRPS);
    complemento.numSerieRPS = feita.serieRPS;
    complemento.cpfCnpjCliente = m_cliente.cliente.cpfCnpj;
    complemento.nomeCliente = m_cliente.cliente.nome;
    complemento.registraSaidaBaixa = registraSaida;
    complemento.codBarras.imprimir = m_dep.parametros.getParamPrintCodBarrasSaida();
    complemento.codBarras.tipo = m_dep.parametros.getParamTipoCodBar();

    // The exit is written: whatever the printer does, nothing can settle it again, and the
    // gate opens without waiting on it.
    m_janela.liberarAcesso();
    try {
        if (mensalista)
            m_janela.impressao().imprimirReciboSaidaMensalista(m_janela.empresa(), recibo, registraSaida,
                                                               getQtdeViasReciboSaida(m_dep.funcoes));
        else
            m_janela.impressao().imprimirReciboSaida(m_janela.empresa(), recibo, complemento, vias,
                                                     qv::textToBoolean(m_dep.funcoes.getINIParam(
                                                         QStringLiteral("PRINT"), QStringLiteral("GAVETA"),
                                                         QStringLiteral("FALSE"))));
    } catch (const qv::escpos::ErroImpressora& ex) {
        m_janela.avisarImpressaoFalhou(TDocumentoNaoImpresso::ReciboSaida, ex);
    } catch (const std::exception& ex) {
        TFuncoes::msgErroOK(qv::textoFalha(ex));
    }
    m_janela.iniciarLimpezaTela();
    m_janela.limparTela();
}

void TSaidaPagina::carregarFormasPGTO(Tfrm_main&)
{
    m_formas = m_consulta.formasPagamento();
    cxLkpCmbFormaPGTO->clear();
    for (const auto& f : m_formas) cxLkpCmbFormaPGTO->addItem(f.descricao, QVariant::fromValue<qlonglong>(f.id));
    selecionarDinheiro();
}

void TSaidaPagina::selecionarDinheiro()
{
    const int dinheiro = cxLkpCmbFormaPGTO->findData(QVariant::fromValue<qlonglong>(1));
    cxLkpCmbFormaPGTO->setCurrentIndex(dinheiro < 0 ? 0 : dinheiro);
}

void TSaidaPagina::limparTela(Tfrm_main&)
{
    m_movto.reset();
    m_cartao.clear();
    m_contrato.reset();
    m_numConvenio = 0;
    m_codCategConvenio.clear();
    m_descConvenio.clear();
    m_codProduto.clear();
    m_codCategoria.clear();
    m_preco = qv::VoranPrice{};
    m_pagamentos = qv::PaymentGrid();
    m_cliente = TDadosClienteSaida{};
    lblConvenio->clear();
    cxEdtNumConvenio->clear();
    cxEdtNumConvenio->setEnabled(true);
    pnlTempo->setVisible(true);
    pnlValores->setVisible(true);
    pnlConvenio->setVisible(true);
    pnlMensalista->setVisible(false);
    for (QLabel* l : {lblEntrada, lblSaida, lblTempo, lblLiberado}) l->clear();
    ImageAcesso_01->clear();
    selecionarDinheiro();
    exibirPagamentos();
    cxCurValorFormaPGTO->setText(QStringLiteral("0,00"));
}
