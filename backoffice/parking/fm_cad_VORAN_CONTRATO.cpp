/*
 * Extends the contract form with the credentialed person, the form of access control and three
 * lists: vehicles, cards and billing. Every change of record goes through depoisMudarRegistro,
 * which refreshes the lists, the control page, the situation and the buttons. List actions work on
 * a stored contract that is not being edited; they call a dialog or TOperacoesContratoTela and
 * then reload what they touched. Operations report refusals as a text, where empty means success,
 * and database failures as exceptions.
 */
#include "backoffice/parking/fm_cad_VORAN_CONTRATO.h"

#include "backoffice/cash/fm_baixa_lancamento.h"
#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/framework/listas_registro.h"
#include "backoffice/parking/cadastro_contrato.h"
#include "backoffice/parking/descricoes_estacionamento.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_SMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_VEICULO.h"
#include "backoffice/parking/fm_cad_faturamentovoran.h"
#include "backoffice/parking/fm_cad_validade.h"
#include "backoffice/parking/fm_pesq_CONTRATO.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/ui/qt/form_helpers.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/un_ContratoVoran.h"
#include "services/un_FaturamentoContrato.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_SaidaTerminal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using namespace DepContrato;

namespace {

const QString kConfirmaExclusaoFaturamento = QStringLiteral("Confirma a exclusão do faturamento?");
const QString kModeloLeitor = QStringLiteral("PUA310V0");

}  // namespace

// The base constructor has already created the contract's own editors, so the value and due day
// can be looked up here. The grids must exist before their selection models are connected, and the
// first refresh comes last because it uses nearly everything built above.
Tfrm_cad_VORAN_CONTRATO::Tfrm_cad_VORAN_CONTRATO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_cad_CONTRATO(ambiente, prTipoForm, std::make_unique<TRegistroContrato>(ambiente), parent),
      FFaturamento(ambiente.db),
      cbxSituacao(new QComboBox(pnlCampos)),
      cxGrpFormaControle(new QGroupBox(QStringLiteral("Controle de acesso"), pnlCampos)),
      cxPgFormaControle(new QStackedWidget),
      cxPgListas(new QTabWidget(pnlCampos))
{
    setObjectName(QStringLiteral("frm_cad_VORAN_CONTRATO"));
    const std::vector<TCampoTela>& campos = registro().descricao().campos;

    // "Situação" shows the credentialed person's situation and is not saved.
    cbxSituacao->setObjectName(QStringLiteral("cbxSituacao"));
    // A failed query is reported and leaves the box empty, but the window still opens.
    try {
        const auto situacoes = registro().abrirLista(QStringLiteral("select * from gen_situacao where id in (1, 2, 5)"));
        const int id = situacoes->fieldIndex(QStringLiteral("ID"));
        const int nome = situacoes->fieldIndex(QStringLiteral("NM_SITUACAO"));
        // The id is stored as qint64 item data; mostrarSituacao searches for it with the same
        // type.
        for (int i = 0; i < situacoes->recordCount(); ++i)
            cbxSituacao->addItem(situacoes->row(i)[size_t(nome)].asString().trimmed(), qint64(situacoes->row(i)[size_t(id)].asInt64()));
    } catch (const std::exception& erro) {
        TFuncoes::msgErroOK(qv::textoFalha(erro));
    }
    cbxSituacao->setEnabled(false);
    layoutCabecalho->addSpacing(16);
    layoutCabecalho->addWidget(new QLabel(QStringLiteral("Situação"), pnlCampos));
    layoutCabecalho->addWidget(cbxSituacao);

    // The credentialed person: its fields, then the tab of its form of control.
    cxGrpFormaControle->setObjectName(QStringLiteral("cxGrpFormaControle"));
    auto* layoutCred = new QVBoxLayout(cxGrpFormaControle);
    auto* formCred = new QFormLayout;
    layoutCred->addLayout(formCred);
    auto* paginaIsento = new QWidget;
    auto* paginaCredito = new QWidget;
    auto* paginaPeriodo = new QWidget;
    auto* paginaPos = new QWidget;
    paginaIsento->setObjectName(QStringLiteral("cxTabIsento"));
    paginaCredito->setObjectName(QStringLiteral("cxTabCredito"));
    paginaPeriodo->setObjectName(QStringLiteral("cxTabPeriodo"));
    paginaPos->setObjectName(QStringLiteral("cxTabPOS"));
    auto* formCredito = new QFormLayout(paginaCredito);
    auto* formPeriodo = new QFormLayout(paginaPeriodo);
    auto* layoutPos = new QVBoxLayout(paginaPos);
    layoutPos->addWidget(new QLabel(QStringLiteral("Faturamento - POS"), paginaPos));
    layoutPos->addStretch(1);
    // Places the fields that the base loop left out. The edtPeriodo prefix is tested first, so
    // those copies land on the period page whatever their table. They must be read-only or name a
    // table, or the base loop would have created them as well. Fields of the contract itself match
    // neither test and are skipped.
    for (const TCampoTela& c : campos) {
        QLabel* rotulo = nullptr;
        if (c.objeto.startsWith(QLatin1String("edtPeriodo"))) {
            QWidget* editor = FCampos.criar(c, paginaPeriodo, &rotulo);
            formPeriodo->addRow(rotulo, editor);
        } else if (c.tabela == kCredenciado) {
            if (c.coluna == QLatin1String("VL_SALDOACESSOS")) {
                QWidget* editor = FCampos.criar(c, paginaCredito, &rotulo);
                formCredito->addRow(rotulo, editor);
            } else if (c.coluna == QLatin1String("ACS_FCA_PERIODO_ID")) {
                QWidget* editor = FCampos.criar(c, paginaPeriodo, &rotulo);
                formPeriodo->addRow(rotulo, editor);
            } else {
                QWidget* editor = FCampos.criar(c, cxGrpFormaControle, &rotulo);
                formCred->addRow(rotulo, editor);
            }
        }
    }
    // The period tab repeats the contract's value and due day as they are typed.
    for (const auto& [origem, copia] : {std::pair{"edtVL_CONTRATO", "edtPeriodoVL_CONTRATO"},
                                        std::pair{"edtNU_DIA_VENC", "edtPeriodoNU_DIA_VENC"}}) {
        auto* de = qobject_cast<QLineEdit*>(FCampos.editor(QLatin1String(origem)));
        auto* para = qobject_cast<QLineEdit*>(FCampos.editor(QLatin1String(copia)));
        // textChanged also fires when the program sets the text, so loading a contract updates the
        // copies too. The copying goes one way, from the contract's field to the period page.
        if (de && para) connect(de, &QLineEdit::textChanged, para, &QLineEdit::setText);
    }
    // The order of the pages is a rule: aplicarFormaControle and formaExibida convert between form
    // number and page index by adding or subtracting one.
    for (QWidget* p : {paginaIsento, paginaCredito, paginaPeriodo, paginaPos}) cxPgFormaControle->addWidget(p);
    cxPgFormaControle->setObjectName(QStringLiteral("cxPgFormaControle"));
    layoutCred->addWidget(cxPgFormaControle);
    layoutCred->addStretch(1);
    layoutCentro->addWidget(cxGrpFormaControle, 1);
    connect(qobject_cast<QComboBox*>(FCampos.editor(QStringLiteral("cbxACS_FCA_ID"))), &QComboBox::currentIndexChanged, this,
            [this] { aplicarFormaControle(); });

    // The lists.
    cxPgListas->setObjectName(QStringLiteral("cxPgListas"));
    layoutArea->addWidget(cxPgListas, 1);
    auto* veiculos = new QWidget;
    auto* layoutVeiculos = new QVBoxLayout(veiculos);
    QTableView* grdVeiculos = FListas.criarGrade(QStringLiteral("grdVeiculos"), kVeiculos,
                                                 {{QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), {}},
                                                  {QStringLiteral("NM_CONDUTOR"), QStringLiteral("Condutor"), {}},
                                                  {QStringLiteral("NM_SITUACAO"), QStringLiteral("Situação"), {}}},
                                                 veiculos);
    layoutVeiculos->addWidget(grdVeiculos, 1);
    btnNovoVeiculo = botaoLista(QStringLiteral("btnNovoVeiculo"), QStringLiteral("Novo"), veiculos);
    btnExcluirVeiculo = botaoLista(QStringLiteral("btnExcluirVeiculo"), QStringLiteral("Excluir"), veiculos);
    layoutVeiculos->addLayout(linhaBotoesLista({btnNovoVeiculo, btnExcluirVeiculo}));
    cxPgListas->addTab(veiculos, QStringLiteral("Veiculos contrato"));

    auto* cartoes = new QWidget;
    auto* layoutCartoes = new QVBoxLayout(cartoes);
    layoutCartoes->addWidget(FListas.criarGrade(QStringLiteral("grdCartoes"), kCartoes,
                                                {{QStringLiteral("NU_SMARTCARD"), QStringLiteral("Número"), {}},
                                                 {QStringLiteral("DE_SITUACAO"), QStringLiteral("Situação"), {}}},
                                                cartoes),
                             1);
    btnNovoCartao = botaoLista(QStringLiteral("btnNovoCartao"), QStringLiteral("Novo"), cartoes);
    btnExcluirCartao = botaoLista(QStringLiteral("btnExcluirCartao"), QStringLiteral("Excluir"), cartoes);
    btnOpcoesCartao = botaoLista(QStringLiteral("btnOpcoesCartao"), QStringLiteral("Mais opções"), cartoes);
    auto* menuCartao = new QMenu(btnOpcoesCartao);
    actBloquearCartao = menuCartao->addAction(QStringLiteral("Bloquear Cartão"));
    actDesbloquearCartao = menuCartao->addAction(QStringLiteral("Desbloquear Cartão"));
    actBloquearCartao->setObjectName(QStringLiteral("actBloquearCartao"));
    actDesbloquearCartao->setObjectName(QStringLiteral("actDesbloquearCartao"));
    btnOpcoesCartao->setMenu(menuCartao);
    layoutCartoes->addLayout(linhaBotoesLista({btnNovoCartao, btnExcluirCartao, btnOpcoesCartao}));
    cxPgListas->addTab(cartoes, QStringLiteral("Cartões do contrato"));

    auto* faturamento = new QWidget;
    auto* layoutFaturamento = new QVBoxLayout(faturamento);
    layoutFaturamento->addWidget(FListas.criarGrade(QStringLiteral("grdFaturamento"), kFaturamento,
                                                    {{QStringLiteral("ID"), QStringLiteral("Cód. Fat."), {}},
                                                     {QStringLiteral("DH_MOVTO"), QStringLiteral("Data"), {}},
                                                     {QStringLiteral("VL_TOTAL"), QStringLiteral("Total"), {}},
                                                     {QStringLiteral("NM_SITUACAO"), QStringLiteral("Situação"), {}}},
                                                    faturamento),
                                 1);
    btnGerarFaturamento = botaoLista(QStringLiteral("btnGerarFaturamento"), QStringLiteral("Gerar"), faturamento);
    btnBaixarFaturamento = botaoLista(QStringLiteral("btnBaixarFaturamento"), QStringLiteral("Baixar"), faturamento);
    btnExcluirFaturamento = botaoLista(QStringLiteral("btnExcluirFaturamento"), QStringLiteral("Excluir"), faturamento);
    layoutFaturamento->addLayout(linhaBotoesLista({btnGerarFaturamento, btnBaixarFaturamento, btnExcluirFaturamento}));
    cxPgListas->addTab(faturamento, QStringLiteral("Faturamento"));

    connect(btnNovoVeiculo, &QPushButton::clicked, this, [this] { novoVeiculo(); });
    connect(btnExcluirVeiculo, &QPushButton::clicked, this, [this] { excluirVeiculo(); });
    connect(grdVeiculos, &QTableView::doubleClicked, this, [this] { alterarVeiculo(); });
    connect(btnNovoCartao, &QPushButton::clicked, this, [this] { novoCartao(); });
    connect(btnExcluirCartao, &QPushButton::clicked, this, [this] { excluirCartao(); });
    connect(actBloquearCartao, &QAction::triggered, this, [this] { bloquearCartao(true); });
    connect(actDesbloquearCartao, &QAction::triggered, this, [this] { bloquearCartao(false); });
    connect(btnGerarFaturamento, &QPushButton::clicked, this, [this] { gerarFaturamento(); });
    connect(btnBaixarFaturamento, &QPushButton::clicked, this, [this] { baixarFaturamento(); });
    connect(btnExcluirFaturamento, &QPushButton::clicked, this, [this] { excluirFaturamento(); });
    // The buttons depend on the current row of each list. A Qt view gets a new selection model
    // when its model is replaced, so these connections hold only as long as the grids keep the
    // models they have now.
    for (const auto& [lista, grade] : FListas.grades())
        connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { atualizarBotoesListas(); });

    actDefinirValidade = popMenu().addAction(QStringLiteral("Definir nova validade"));
    actDefinirValidade->setObjectName(QStringLiteral("actDefinirValidade"));
    connect(actDefinirValidade, &QAction::triggered, this, [this] { definirNovaValidade(); });
    atualizarMaisOpcoes();

    cxPageControl->setCurrentIndex(0);
    cxPgListas->setCurrentIndex(0);
    // Brings lists, control page, situation and buttons into line with the record as the base
    // constructor left it; calls made from there could not reach this override.
    depoisMudarRegistro();
    resize(1000, 680);
}

TRegistroContrato& Tfrm_cad_VORAN_CONTRATO::contrato() { return static_cast<TRegistroContrato&>(registro()); }

// Condition shared by the list actions: there is a record and it is not being edited. While a
// contract is being inserted or changed, vehicles, cards and billing cannot be touched, because
// those actions work by the code of the stored contract.
bool Tfrm_cad_VORAN_CONTRATO::contratoCarregado() const
{
    auto& r = const_cast<Tfrm_cad_VORAN_CONTRATO*>(this)->registro();
    return r.temRegistro() && !r.emEdicao();
}

// A reload can change or remove the current row, so the buttons are worked out again afterwards.
void Tfrm_cad_VORAN_CONTRATO::recarregar(const QString& lista)
{
    FListas.recarregar(lista);
    atualizarBotoesListas();
}

// Gives the number of the form whose page is shown, or 0 when none is. isHidden is used because it
// tells an explicit hide from a window that is merely not on screen yet. Page index 1, the credit
// page, gives 2.
int Tfrm_cad_VORAN_CONTRATO::formaExibida() const
{
    if (cxGrpFormaControle->isHidden() || cxPgFormaControle->isHidden()) return 0;
    return cxPgFormaControle->currentIndex() + 1;
}

void Tfrm_cad_VORAN_CONTRATO::aplicarFormaControle()
{
    // During editing the choice may exist only in the combo box and not yet in the record, so it
    // is read from there; otherwise the record decides.
    const qv::fb::Value escolhida = registro().emEdicao() ? FCampos.chaveEscolhida(QStringLiteral("cbxACS_FCA_ID"))
                                                          : registro().valor(QStringLiteral("ACS_FCA_ID"), kCredenciado);
    const int forma = escolhida.isNull() ? 0 : static_cast<int>(escolhida.asInt64());
    // Null becomes form 0, which has no page. For a form within the range the index is one less:
    // form 3 shows index 2, the period page. Outside the range the stack is hidden and keeps its
    // last index.
    const bool comAba = forma >= qv::acs::kFormaCredito && forma <= qv::acs::kFormaFaturamentoPos;
    cxPgFormaControle->setVisible(comAba);
    // Pages in the order of the forms: exempt, credit, period, POS billing.
    if (comAba) cxPgFormaControle->setCurrentIndex(forma - 1);
}

void Tfrm_cad_VORAN_CONTRATO::mostrarSituacao()
{
    const qv::fb::Value sit = registro().valor(QStringLiteral("GEN_SITUACAO_ID"), kCredenciado);
    // Without a stored situation a new contract shows id 1. An existing one looks for id 0, which
    // the query does not load, so findData gives -1 and the box goes blank.
    const int indice = cbxSituacao->findData(sit.isNull() ? qint64(registro().inserindo() ? 1 : 0) : qint64(sit.asInt64()));
    cbxSituacao->setCurrentIndex(indice);
}

void Tfrm_cad_VORAN_CONTRATO::atualizarBotoesListas()
{
    const bool carregado = contratoCarregado();
    for (QPushButton* b : {btnNovoVeiculo, btnNovoCartao, btnGerarFaturamento}) b->setEnabled(carregado);
    btnExcluirVeiculo->setEnabled(carregado && !FListas.valorAtual(kVeiculos, QStringLiteral("HANDLE25")).isNull());
    btnExcluirCartao->setEnabled(carregado && !FListas.valorAtual(kCartoes, QStringLiteral("HANDLE25")).isNull());
    // With no situation to read the text stays empty, which hides both card actions and disables
    // the options button. Otherwise the situation, compared without regard to case, decides which
    // one is offered: block for an active card, unblock for a blocked one.
    const QString situacaoCartao = FListas.valorAtual(kCartoes, QStringLiteral("FK_SITUACAO")).isNull()
                                       ? QString()
                                       : FListas.valorAtual(kCartoes, QStringLiteral("FK_SITUACAO")).asString().trimmed();
    actBloquearCartao->setVisible(situacaoCartao.compare(qv::acs::kSituacaoCartaoAtivo, Qt::CaseInsensitive) == 0);
    actDesbloquearCartao->setVisible(situacaoCartao.compare(qv::acs::kSituacaoCartaoBloqueado, Qt::CaseInsensitive) == 0);
    btnOpcoesCartao->setEnabled(carregado && !situacaoCartao.isEmpty());
    const qv::fb::Value sitFat = FListas.valorAtual(kFaturamento, QStringLiteral("GEN_SIT_FAT"));
    // Settling needs a pending bill; baixarFaturamento tests the same condition again before it
    // acts.
    btnBaixarFaturamento->setEnabled(carregado && !sitFat.isNull() && sitFat.asInt64() == qv::fat::kSitFatPendente);
    const qv::fb::Value sitRow = FListas.valorAtual(kFaturamento, QStringLiteral("GEN_SITUACAO_ID"));
    btnExcluirFaturamento->setEnabled(carregado && !sitRow.isNull() && sitRow.asInt64() == 1);
    actDefinirValidade->setEnabled(registro().temRegistro() && !registro().inserindo() && contrato().codCredenciado() > 0);
}

// The order matters: the base goes first, then the lists are refreshed, and the buttons come last
// because they read the lists' current rows.
void Tfrm_cad_VORAN_CONTRATO::depoisMudarRegistro()
{
    Tfrm_cad_CONTRATO::depoisMudarRegistro();
    FListas.atualizarTodas();
    aplicarFormaControle();
    mostrarSituacao();
    atualizarBotoesListas();
}

void Tfrm_cad_VORAN_CONTRATO::atualizarBotoes()
{
    // The base call comes first, so that the button ends up hidden whatever the base does with it.
    Tfrm_cad_CONTRATO::atualizarBotoes();
    // Inactivating the contract alone would leave its credentials active: deleting does it whole.
    btnSituacao->hide();
}

bool Tfrm_cad_VORAN_CONTRATO::GetSQL(const QString& prCod)
{
    const bool ok = Tfrm_cad_CONTRATO::GetSQL(prCod);
    // Runs even when loading failed, so that lists and buttons match whatever record the form now
    // holds.
    depoisMudarRegistro();
    return ok;
}

bool Tfrm_cad_VORAN_CONTRATO::Novo()
{
    const bool ok = Tfrm_cad_CONTRATO::Novo();
    cxPageControl->setCurrentIndex(0);
    depoisMudarRegistro();
    return ok;
}

bool Tfrm_cad_VORAN_CONTRATO::Gravar()
{
    const bool ok = Tfrm_cad_CONTRATO::Gravar();
    // A refused save keeps what was typed (the base shows the row again where it must).
    if (ok) {
        recarregar(kFaturamento);
        depoisMudarRegistro();
    }
    return ok;
}

bool Tfrm_cad_VORAN_CONTRATO::Cancelar()
{
    const bool ok = Tfrm_cad_CONTRATO::Cancelar();
    depoisMudarRegistro();
    return ok;
}

void Tfrm_cad_VORAN_CONTRATO::Pesquisar()
{
    const QString cod = fm_pesq_CONTRATO::pesquisar(ambiente());
    // A search closed without a choice returns an empty code, and the contract on screen stays.
    if (!cod.isEmpty()) GetSQL(cod);
}

void Tfrm_cad_VORAN_CONTRATO::novoVeiculo()
{
    if (!contratoCarregado()) return;
    if (fm_cad_VORAN_CONTRATO_VEICULO::Novo(ambiente(), contrato().codContrato())) recarregar(kVeiculos);
}

void Tfrm_cad_VORAN_CONTRATO::excluirVeiculo()
{
    const qv::fb::Value h = FListas.valorAtual(kVeiculos, QStringLiteral("HANDLE25"));
    // The key comes from the current row, so the test covers an empty list as well. The dialog's
    // answer then decides whether the list is reloaded.
    if (!contratoCarregado() || h.isNull()) return;
    if (fm_cad_VORAN_CONTRATO_VEICULO::Excluir(ambiente(), h.asString().trimmed())) recarregar(kVeiculos);
}

void Tfrm_cad_VORAN_CONTRATO::alterarVeiculo()
{
    const qv::fb::Value h = FListas.valorAtual(kVeiculos, QStringLiteral("HANDLE25"));
    if (!contratoCarregado() || h.isNull()) return;
    if (fm_cad_VORAN_CONTRATO_VEICULO::Alterar(ambiente(), h.asString().trimmed())) recarregar(kVeiculos);
}

void Tfrm_cad_VORAN_CONTRATO::novoCartao()
{
    if (!contratoCarregado()) return;
    // The dialog reads the card itself: the reader's events are held off meanwhile.
    TACSSMARTCARD* leitor = ambiente().leitor;
    // The flag is worked out once and used for both calls, so a reader that was not held off here
    // is not switched on afterwards. The model name is compared without outer blanks and without
    // regard to case.
    const bool segurarLeitor = leitor && ambiente().parametros
                               && ambiente().parametros->getParamSmartCardModelo().trimmed().compare(kModeloLeitor, Qt::CaseInsensitive) == 0;
    if (segurarLeitor) leitor->setAuto(false);
    const bool ok = fm_cad_VORAN_CONTRATO_SMARTCARD::Novo(ambiente(), contrato().codContrato(), contrato().codCredenciado());
    if (segurarLeitor) leitor->setAuto(true);
    if (ok) recarregar(kCartoes);
}

void Tfrm_cad_VORAN_CONTRATO::excluirCartao()
{
    const qv::fb::Value h = FListas.valorAtual(kCartoes, QStringLiteral("HANDLE25"));
    if (!contratoCarregado() || h.isNull()) return;
    if (fm_cad_VORAN_CONTRATO_SMARTCARD::Excluir(ambiente(), h.asString().trimmed())) recarregar(kCartoes);
}

void Tfrm_cad_VORAN_CONTRATO::bloquearCartao(bool bloquear)
{
    // The operation works on the card's link to the credentialed person, ACS_CRED_SMARTCARD_ID,
    // and not on the HANDLE25 that deletion uses.
    const qv::fb::Value link = FListas.valorAtual(kCartoes, QStringLiteral("ACS_CRED_SMARTCARD_ID"));
    if (!contratoCarregado() || link.isNull()) return;
    TOperacoesContratoTela tela(ambiente());
    const QString erro = tela.operacoes.bloquearCartao(link.asInt64(), bloquear);
    if (!erro.isEmpty()) {
        TFuncoes::msgAvisoOK(erro);
        return;
    }
    recarregar(kCartoes);
}

// Generates according to the contract's form of control: credit asks for a quantity and a value,
// period generates without asking, and other forms generate nothing. A refusal is shown as a
// warning and an exception as an error.
void Tfrm_cad_VORAN_CONTRATO::gerarFaturamento()
{
    if (!contratoCarregado()) return;
    const std::int64_t cod = contrato().codContrato();
    try {
        TOperacoesContratoTela tela(ambiente());
        QString erro;
        if (contrato().formaControle() == qv::acs::kFormaCredito) {
            int qtde = 0;
            qv::Currency valor;
            // A cancelled dialog or a quantity below 1 leaves erro empty, so nothing is generated
            // and no message appears; a quantity of 1 is the smallest that reaches gerarCredito.
            if (fm_cad_faturamentovoran::execute(qtde, valor, this) && qtde >= 1) {
                erro = tela.operacoes.gerarCredito(cod, qtde, valor);
                // The operation went through, so this text is a notice and not a refusal; it
                // merely uses the same message box below.
                if (erro.isEmpty() && tela.operacoes.gravadoAposQueda()) erro = TFalhaBanco::kMsgOperacaoGravada;
            }
        } else if (contrato().formaControle() == qv::acs::kFormaPeriodo) {
            TQVFSecSistema& seg = ambiente().seguranca;
            qv::contrato::TFaturamentoContrato periodo(
                ambiente().db, FFaturamento,
                [&seg](const QString& t, const QString& f) { return seg.permiteFuncao(t, f); });
            erro = qv::contrato::mensagem(periodo.gerarPeriodo(nullptr, cod));
        }
        if (!erro.isEmpty()) TFuncoes::msgAvisoOK(erro);
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    // The list is reloaded after a refusal or failure too, so it shows what the database really
    // holds.
    if (!registro().inserindo()) recarregar(kFaturamento);
}

// Settles the current bill in three steps: prepararBaixa checks it and gives the total, the
// payment dialog fills the grid, and baixar records it. Cancelling in the dialog leaves before
// baixar is called.
void Tfrm_cad_VORAN_CONTRATO::baixarFaturamento()
{
    const qv::fb::Value id = FListas.valorAtual(kFaturamento, QStringLiteral("ID"));
    const qv::fb::Value sit = FListas.valorAtual(kFaturamento, QStringLiteral("GEN_SIT_FAT"));
    // Repeats the buttons' conditions, so a call that does not come through the button is stopped
    // as well.
    if (!contratoCarregado() || id.isNull() || sit.isNull() || sit.asInt64() != qv::fat::kSitFatPendente) return;
    try {
        TOperacoesContratoTela tela(ambiente());
        const qv::contrato::TPreparoBaixaFaturamento preparo = tela.operacoes.prepararBaixa(id.asInt64());
        if (!preparo.preparado) {
            TFuncoes::msgAvisoOK(preparo.mensagem);
            return;
        }
        // The grid is created with the prepared total, and the dialog is given the same amount.
        qv::PaymentGrid pagamentos(preparo.preparado->total);
        auto formas = qv::terminal::TConsultaSaida(ambiente().db).formasPagamento();
        // FPagamento, when set, takes the place of the dialog. Only one branch runs, so moving
        // formas in the other is harmless.
        const bool confirmado = FPagamento ? FPagamento(formas, pagamentos)
                                           : fm_baixa_lancamento::baixarComFormas(ambiente(), std::move(formas), pagamentos,
                                                                                  preparo.preparado->total, this);
        if (!confirmado) return;
        const QString erro = tela.operacoes.baixar(*preparo.preparado, pagamentos);
        if (!erro.isEmpty()) {
            TFuncoes::msgAvisoOK(erro);
            recarregar(kFaturamento);
            return;
        }
        if (tela.operacoes.gravadoAposQueda()) TFuncoes::msgAvisoOK(TFalhaBanco::kMsgOperacaoGravada);
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
        recarregar(kFaturamento);
        return;
    }
    // Reached only after a completed settlement; the refusals, the cancel and the exceptions have
    // returned above. The whole contract is loaded again, not just the billing list.
    GetSQL(QString::number(contrato().codContrato()));
}

void Tfrm_cad_VORAN_CONTRATO::excluirFaturamento()
{
    const qv::fb::Value id = FListas.valorAtual(kFaturamento, QStringLiteral("ID"));
    const qv::fb::Value sit = FListas.valorAtual(kFaturamento, QStringLiteral("GEN_SIT_FAT"));
    if (!contratoCarregado() || id.isNull() || sit.isNull() || sit.asInt64() != qv::fat::kSitFatPendente) return;
    // An answer of 0 lets the deletion go on; any other value leaves the bill alone.
    if (TFuncoes::msgConfirmacaoSimNao(kConfirmaExclusaoFaturamento) != 0) return;
    try {
        TOperacoesContratoTela tela(ambiente());
        const QString erro = tela.operacoes.excluirFaturamento(id.asInt64());
        if (!erro.isEmpty()) TFuncoes::msgAvisoOK(erro);
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    // Reloads after success, refusal and exception alike, because the row shown may no longer
    // match the database.
    recarregar(kFaturamento);
}

void Tfrm_cad_VORAN_CONTRATO::definirNovaValidade()
{
    // The same conditions as those that enable the menu action: a stored contract with a
    // credentialed person.
    if (!registro().temRegistro() || registro().inserindo() || contrato().codCredenciado() <= 0) return;
    if (fm_cad_validade::execute(ambiente(), contrato().codCredenciado(), this))
        GetSQL(QString::number(contrato().codContrato()));
}

namespace fm_cad_VORAN_CONTRATO {

bool execute(TAmbienteCadastro& ambiente) { return lancarExecute<Tfrm_cad_VORAN_CONTRATO>(ambiente); }

// Docks a new contract window in the panel in place of earlier ones. A prCod of 0 or less opens it
// without loading a contract.
Tfrm_cad_VORAN_CONTRATO* abrirEmPainel(const TAmbienteCadastro& ambiente, QWidget& painel, std::int64_t prCod)
{
    for (auto* anterior : painel.findChildren<Tfrm_cad_VORAN_CONTRATO*>(Qt::FindDirectChildrenOnly)) {
        anterior->hide();
        // Deletion waits for the event loop, so a slot of the old window that is still running can
        // finish; hiding it makes it disappear at once.
        anterior->deleteLater();
    }
    // The docked window outlives the caller's environment: it keeps its own copy, freed after it.
    auto proprio = std::make_shared<TAmbienteCadastro>(ambiente);
    auto* janela = new Tfrm_cad_VORAN_CONTRATO(*proprio, tfEdicaoNormal);
    // The empty lambda exists to hold the shared pointer. Qt emits destroyed from the QObject
    // destructor, when the form's own members are already gone, and the connection then releases
    // the copy of the environment that they referred to.
    QObject::connect(janela, &QObject::destroyed, [proprio] {});
    if (prCod > 0) janela->GetSQL(QString::number(prCod));
    qv::ui::addFormInPanel(painel, *janela);
    return janela;
}

}  // namespace fm_cad_VORAN_CONTRATO
