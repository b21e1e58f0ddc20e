/*
 * Runs the entry screen: the constructor lays out the fields and lists from the record's
 * description, and the overrides add cash rules around the base form's new, edit, delete and save
 * steps. A new entry needs an open operator register before it starts, and a saved one is followed
 * by the apportionment dialog while it has none. Apportionments and settlement are handled by
 * other dialogs, reached through FTelas, that work on the stored entry. After they change
 * something the screen reads the entry again by its key instead of patching what it shows.
 */
#include "backoffice/cash/fm_cad_CAIXA_LANCAMENTO.h"

#include "backoffice/cash/fm_baixa_lancamento.h"
#include "backoffice/cash/fm_cad_CAIXA_LANC_RATEIO.h"
#include "backoffice/cash/fm_pesq_CAIXA_LANCAMENTO.h"
#include "backoffice/cash/registros_financeiro.h"
#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/framework/listas_registro.h"
#include "core/un_conversao.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/ui/qt/busy_cursor.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_LancamentoCaixa.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using DepLancamento::kBaixas;
using DepLancamento::kRateios;

Tfrm_cad_CAIXA_LANCAMENTO::Tfrm_cad_CAIXA_LANCAMENTO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, TTelasLancamento telas,
                                                     QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::make_unique<TRegistroLancamento>(ambiente), parent),
      FTelas(std::move(telas)),
      cxPageControl(new QTabWidget(pnlCampos))
{
    setObjectName(QStringLiteral("frm_cad_CAIXA_LANCAMENTO"));
    // Only the empty slots are filled, so a caller can replace one dialog and keep the others.
    // After these lines each slot can be called without a test.
    if (!FTelas.novoRateio) FTelas.novoRateio = &fm_cad_CAIXA_LANC_RATEIO::Novo;
    if (!FTelas.alterarRateio) FTelas.alterarRateio = &fm_cad_CAIXA_LANC_RATEIO::Alterar;
    if (!FTelas.excluirRateio) FTelas.excluirRateio = &fm_cad_CAIXA_LANC_RATEIO::Excluir;
    if (!FTelas.pesquisar) FTelas.pesquisar = &fm_pesq_CAIXA_LANCAMENTO::pesquisar;
    if (!FTelas.baixar) FTelas.baixar = &fm_baixa_lancamento::baixar;

    btnBaixar = adicionarBotaoTop(QStringLiteral("btnBaixar"), QStringLiteral("Baixar"));
    connect(btnBaixar, &QPushButton::clicked, this, &Tfrm_cad_CAIXA_LANCAMENTO::baixar);

    const std::vector<TCampoTela>& campos = registro().descricao().campos;
    const auto campoDe = [&campos](const char* coluna) -> const TCampoTela& {
        for (const TCampoTela& c : campos)
            if (c.coluna == QLatin1String(coluna)) return c;
        // A column name missing from the record's description is a programming mistake, so it
        // stops the construction instead of leaving a field out.
        throw std::logic_error(coluna);
    };
    const auto linha = [this, &campoDe](QFormLayout* form, const char* coluna, QWidget* pai) {
        QLabel* rotulo = nullptr;
        // The label comes back through the third argument; the editor and its label are then
        // placed as one row of the given form.
        QWidget* editor = FCampos.criar(campoDe(coluna), pai, &rotulo);
        form->addRow(rotulo, editor);
    };

    auto* area = new QVBoxLayout(pnlCampos);
    area->setContentsMargins(0, 0, 0, 0);
    auto* cabecalho = new QFormLayout;
    cabecalho->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const char* coluna : {"VL_MOVTO", "DE_HISTORICO", "TP_LANCAMENTO", "GEN_SIT_LANC"}) linha(cabecalho, coluna, pnlCampos);
    area->addLayout(cabecalho);
    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));
    area->addWidget(cxPageControl, 1);

    auto* geral = new QWidget;
    geral->setObjectName(QStringLiteral("tabGeral"));
    auto* formGeral = new QFormLayout(geral);
    formGeral->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    linha(formGeral, "FK_ENTIDADE", geral);
    linha(formGeral, "DH_MOVTO", geral);
    cxPageControl->addTab(geral, QStringLiteral("Geral"));

    auto* rateio = new QWidget;
    rateio->setObjectName(QStringLiteral("tabRateio"));
    auto* layoutRateio = new QVBoxLayout(rateio);
    grdRateio = FListas.criarGrade(QStringLiteral("grdRateio"), kRateios,
                                   {{QStringLiteral("NU_PLCONTA"), QStringLiteral("Conta"), {}},
                                    {QStringLiteral("DE_PLCONTA"), QStringLiteral("Descrição"), {}},
                                    {QStringLiteral("VL_RATEIO"), QStringLiteral("Valor"), {}}},
                                   rateio);
    layoutRateio->addWidget(grdRateio, 1);
    btnNovoRateio = botaoLista(QStringLiteral("btnNovoRateio"), QStringLiteral("Adicionar rateio"), rateio);
    btnExcluirRateio = botaoLista(QStringLiteral("btnExcluirRateio"), QStringLiteral("Excluir rateio"), rateio);
    layoutRateio->addLayout(linhaBotoesLista({btnNovoRateio, btnExcluirRateio}));
    cxPageControl->addTab(rateio, QStringLiteral("Rateio"));

    auto* pagamento = new QWidget;
    pagamento->setObjectName(QStringLiteral("tabPagamento"));
    auto* layoutPagamento = new QVBoxLayout(pagamento);
    grdPagamento = FListas.criarGrade(QStringLiteral("grdPagamento"), kBaixas,
                                      {{QStringLiteral("DE_FORMA_PGTO"), QStringLiteral("Forma de pagamento"), {}},
                                       {QStringLiteral("VL_BAIXA"), QStringLiteral("Valor"), {}}},
                                      pagamento);
    layoutPagamento->addWidget(grdPagamento);
    cxPageControl->addTab(pagamento, QStringLiteral("Pagamento"));

    auto* observacao = new QWidget;
    observacao->setObjectName(QStringLiteral("tabObservacao"));
    auto* layoutObservacao = new QVBoxLayout(observacao);
    QWidget* memo = FCampos.criar(campoDe("TX_MOVTO"), observacao);
    // Lifts any height limit on the editor so that the note can fill its whole tab.
    memo->setMaximumHeight(QWIDGETSIZE_MAX);
    layoutObservacao->addWidget(memo);
    cxPageControl->addTab(observacao, QStringLiteral("Observação"));

    connect(btnNovoRateio, &QPushButton::clicked, this, &Tfrm_cad_CAIXA_LANCAMENTO::novoRateio);
    connect(btnExcluirRateio, &QPushButton::clicked, this, &Tfrm_cad_CAIXA_LANCAMENTO::excluirRateio);
    // The clicked index is dropped by the connection; alterarRateio works on the current row of
    // the list.
    connect(grdRateio, &QTableView::doubleClicked, this, &Tfrm_cad_CAIXA_LANCAMENTO::alterarRateio);

    cxPageControl->setCurrentIndex(0);
    // Called here because a virtual call made while the base was being constructed could not reach
    // this override. It must come after the grids exist, since it resizes grdRateio.
    depoisMudarRegistro();
    resize(760, 560);
}

TRegistroLancamento& Tfrm_cad_CAIXA_LANCAMENTO::lancamento()
{
    // The cast holds because the constructor gives the base a TRegistroLancamento as its record.
    return static_cast<TRegistroLancamento&>(registro());
}

void Tfrm_cad_CAIXA_LANCAMENTO::depoisMudarRegistro()
{
    Tfrm_FormBasicoEdicao3::depoisMudarRegistro();
    // The lists are refreshed before the columns are measured, so the widths fit the rows of the
    // current entry.
    FListas.atualizarTodas();
    grdRateio->resizeColumnsToContents();
    grdRateio->horizontalHeader()->setStretchLastSection(true);
}

void Tfrm_cad_CAIXA_LANCAMENTO::atualizarBotoes()
{
    Tfrm_FormBasicoEdicao3::atualizarBotoes();
    // An entry leaves the register only through Excluir, with its checks.
    btnSituacao->hide();
    // isVisibleTo tells whether the panel would show once the form is shown, so the result is also
    // right before the window first appears.
    btnBaixar->setVisible(pnlBotoesTop->isVisibleTo(this));
    btnBaixar->setEnabled(lancamento().pendente());
    // Apportionments hang on the key of a stored entry, so both buttons wait until there is a
    // record and it is not being edited.
    const bool comLancamento = registro().temRegistro() && !registro().emEdicao();
    btnNovoRateio->setEnabled(comLancamento);
    btnExcluirRateio->setEnabled(comLancamento && !semRateio());
}

bool Tfrm_cad_CAIXA_LANCAMENTO::Novo()
{
    // Checked before the register is looked up, because the steps below may open one, and a user
    // without the permission must not get that far.
    if (!registro().validarFuncao(registro().descricao().funcoes.novo)) return false;
    TFuncoesFinanceiro* financeiro = ambiente().financeiro;
    const auto usuario = qv::textToKey(ambiente().idUsuarioLogado ? ambiente().idUsuarioLogado() : QString());
    if (!financeiro || !usuario) return false;
    QString caixa = financeiro->getCodCaixaOperador(*usuario);
    // The opening is offered only when the user has no open register. An empty result from it
    // gives no key below, and the entry is not started.
    if (caixa.isEmpty()) caixa = financeiro->abrirCaixaOperador(*usuario);
    const auto codCaixa = qv::textToKey(caixa);
    // Without an open register the entry is not started; the question was the message.
    if (!codCaixa) return false;
    // Must precede the base call, which starts the new record and needs the register already set
    // on it.
    lancamento().setCaixaOperador(*codCaixa);
    const bool ok = Tfrm_FormBasicoEdicao3::Novo();
    cxPageControl->setCurrentIndex(0);
    return ok;
}

bool Tfrm_cad_CAIXA_LANCAMENTO::alterar()
{
    // The check applies only to a stored entry at rest. With no record, or one already in edit,
    // the base method decides what happens.
    if (registro().temRegistro() && !registro().emEdicao() && !lancamento().liberado(false)) return false;
    const bool ok = Tfrm_FormBasicoEdicao3::alterar();
    cxPageControl->setCurrentIndex(0);
    return ok;
}

bool Tfrm_cad_CAIXA_LANCAMENTO::Excluir()
{
    // Same guard as in alterar, but true asks liberado about a deletion.
    if (registro().temRegistro() && !registro().emEdicao() && !lancamento().liberado(true)) return false;
    return Tfrm_FormBasicoEdicao3::Excluir();
}

bool Tfrm_cad_CAIXA_LANCAMENTO::Gravar()
{
    const bool ok = Tfrm_FormBasicoEdicao3::Gravar();
    if (!ok) return false;
    // The key is taken once, right after the save, and serves both the apportionment dialog and
    // the final reread.
    const QString chave = registro().chave();
    recarregarRateios();
    // An entry saved with an apportionment skips the loop. Without one the dialog opens; if it is
    // closed with nothing added, the question follows, where an answer of 0 leaves the loop and
    // another answer opens the dialog again. One added row is enough to end it.
    while (semRateio()) {
        FTelas.novoRateio(ambiente(), chave);
        // semRateio looks at the open data set, so without this reload it would not see the row
        // the dialog has just stored.
        recarregarRateios();
        if (semRateio() && TFuncoes::msgConfirmacaoSimNao(kMsgSemRateio) == 0) break;
    }
    GetSQL(chave);
    return ok;
}

void Tfrm_cad_CAIXA_LANCAMENTO::Pesquisar()
{
    if (registro().emEdicao()) return;
    const QString chave = FTelas.pesquisar(ambiente());
    // An empty key means nothing was picked, and the current entry stays on screen.
    if (!chave.isEmpty()) GetSQL(chave);
}

void Tfrm_cad_CAIXA_LANCAMENTO::recarregarRateios()
{
    FListas.reabrir(kRateios);
    FListas.atualizarTodas();
}

bool Tfrm_cad_CAIXA_LANCAMENTO::semRateio()
{
    const qv::fb::DataSet* ds = registro().dataSet(kRateios);
    // A list that is absent or not open counts as having no apportionment, so callers need no
    // separate test.
    return !ds || !ds->isOpen() || ds->isEmpty();
}

QString Tfrm_cad_CAIXA_LANCAMENTO::rateioSelecionado()
{
    return FListas.valorAtual(kRateios, QStringLiteral("COD_MOVO_RATEIO")).asString().trimmed();
}

void Tfrm_cad_CAIXA_LANCAMENTO::reler()
{
    GetSQL(registro().chave());
}

void Tfrm_cad_CAIXA_LANCAMENTO::novoRateio()
{
    // The tests go from local to costly: the state of the screen first, then liberado, then the
    // dialog.
    if (!registro().temRegistro() || registro().emEdicao()) return;
    if (!lancamento().liberado(false)) return;
    if (FTelas.novoRateio(ambiente(), registro().chave())) reler();
}

void Tfrm_cad_CAIXA_LANCAMENTO::alterarRateio()
{
    const QString rateio = rateioSelecionado();
    // An empty key means no row is current, for instance after a double click on an empty list.
    if (rateio.isEmpty() || registro().emEdicao()) return;
    if (!lancamento().liberado(false)) return;
    if (FTelas.alterarRateio(ambiente(), rateio)) reler();
}

void Tfrm_cad_CAIXA_LANCAMENTO::excluirRateio()
{
    const QString rateio = rateioSelecionado();
    if (rateio.isEmpty() || registro().emEdicao()) return;
    if (!lancamento().liberado(false)) return;
    if (FTelas.excluirRateio(ambiente(), rateio)) reler();
}

void Tfrm_cad_CAIXA_LANCAMENTO::baixar()
{
    // The button is disabled for such entries, but the method is public and can be called without
    // it.
    if (!lancamento().pendente()) return;
    const auto movto = qv::textToKey(registro().chave());
    if (!movto) return;
    const qv::fb::Value valor = registro().valor(QStringLiteral("VL_MOVTO"));
    qv::PaymentGrid pagamentos;
    // The dialog fills pagamentos through the reference. A null amount is offered as a default
    // Currency, since there is no value to convert.
    if (!FTelas.baixar(ambiente(), pagamentos, valor.isNull() ? qv::Currency() : valor.asCurrency())) return;
    // Accepting the dialog without a payment row settles nothing, so the service is not called.
    if (pagamentos.rows().empty()) return;
    const qv::ui::BusyCursor ocupado;  // up to the lock wait on a held entry
    TLancamentoCaixa servico(ambiente().db);
    // The service reports a refusal as text and success as an empty string. The second message is
    // for a settlement that was stored, so the two exclude each other.
    if (const QString erro = servico.baixar(*movto, pagamentos); !erro.isEmpty())
        TFuncoes::msgAvisoOK(erro);
    else if (servico.gravadoAposQueda())
        TFuncoes::msgAvisoOK(TFalhaBanco::kMsgOperacaoGravada);
    // Runs after a refusal as well, so the screen shows the stored state of the entry in either
    // case.
    reler();
}

namespace fm_cad_CAIXA_LANCAMENTO {
bool execute(TAmbienteCadastro& a) { return lancarExecute<Tfrm_cad_CAIXA_LANCAMENTO>(a); }
}
