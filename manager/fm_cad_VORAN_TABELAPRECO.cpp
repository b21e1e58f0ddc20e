#include "manager/fm_cad_VORAN_TABELAPRECO.h"

#include "backoffice/framework/grade_leitura.h"
#include "backoffice/parking/fm_pesq_VORAN_TABPRECOHORARIO.h"
#include "manager/linha_campo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qv::adm {

namespace {

const TCampoTela& campoDe(const TDescricaoCadastro& d, const char* coluna)
{
    for (const TCampoTela& c : d.campos)
        if (c.coluna == QLatin1String(coluna)) return c;
    throw std::logic_error(coluna);
}

QPushButton* botao(const QString& texto, const char* nome, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Price table ------------------------------------------------------------------------------

Tfrm_cad_VORAN_TABELAPRECO::Tfrm_cad_VORAN_TABELAPRECO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                                       QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::make_unique<TRegistroTabelaPreco>(ambiente), parent)
{
    setObjectName(QStringLiteral("frm_cad_VORAN_TABELAPRECO"));
    const TDescricaoCadastro& d = registro().descricao();
    auto* layout = new QVBoxLayout(pnlCampos);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* topo = new QFormLayout;
    linhaCampo(FCampos, campoDe(d, "DE_TABELAPRECO"), topo, pnlCampos);
    layout->addLayout(topo);

    pgcTabela = new QTabWidget(pnlCampos);
    pgcTabela->setObjectName(QStringLiteral("pgcTabela"));
    layout->addWidget(pgcTabela, 1);

    auto* geral = new QWidget(pgcTabela);
    geral->setObjectName(QStringLiteral("tabGeral"));
    auto* formGeral = new QFormLayout(geral);
    linhaCampo(FCampos, campoDe(d, "FL_CONVENIO"), formGeral, geral);
    lblEntidade = linhaCampo(FCampos, campoDe(d, "FK_ENTIDADE"), formGeral, geral);
    lblNumConvenio = linhaCampo(FCampos, campoDe(d, "NU_CONVENIO"), formGeral, geral);
    auto* fechamento = new QGroupBox(QStringLiteral("Fechamento automático"), geral);
    fechamento->setObjectName(QStringLiteral("grpFechamento"));
    auto* formFechamento = new QFormLayout(fechamento);
    linhaCampo(FCampos, campoDe(d, "FL_FECHA_AUTOMATICO"), formFechamento, fechamento);
    linhaCampo(FCampos, campoDe(d, "FK_TABPRECO_AUTO"), formFechamento, fechamento);
    linhaCampo(FCampos, campoDe(d, "HR_FECHA_AUTO"), formFechamento, fechamento);
    formGeral->addRow(fechamento);
    linhaCampo(FCampos, campoDe(d, "FL_DADOS_CLIENTE"), formGeral, geral);
    pgcTabela->addTab(geral, QStringLiteral("Geral"));

    auto* faixas = new QWidget(pgcTabela);
    faixas->setObjectName(QStringLiteral("tabFaixas"));
    auto* layoutFaixas = new QVBoxLayout(faixas);
    grdFaixas = novaGradeLeitura(QStringLiteral("grdFaixas"), faixas);
    grdFaixas->setModel(&FModeloFaixas);
    auto* botoes = new QHBoxLayout;
    auto* adicionar = botao(QStringLiteral("Adicionar"), "btnAdicionarFaixa", faixas);
    auto* remover = botao(QStringLiteral("Remover"), "btnRemoverFaixa", faixas);
    botoes->addWidget(adicionar);
    botoes->addWidget(remover);
    botoes->addStretch(1);
    layoutFaixas->addLayout(botoes);
    layoutFaixas->addWidget(grdFaixas, 1);
    pgcTabela->addTab(faixas, QStringLiteral("Faixa de horário geral"));

    auto* ticket = new QWidget(pgcTabela);
    ticket->setObjectName(QStringLiteral("tabTicket"));
    auto* formTicket = new QFormLayout(ticket);
    linhaCampo(FCampos, campoDe(d, "NU_VIASTICKETENTRADA"), formTicket, ticket);
    linhaCampo(FCampos, campoDe(d, "NU_VIASTICKETSAIDA"), formTicket, ticket);
    pgcTabela->addTab(ticket, QStringLiteral("Ticket"));

    chkConvenio = qobject_cast<QCheckBox*>(FCampos.editor(QStringLiteral("chkConvenio")));
    edtNumConvenio = FCampos.editor(QStringLiteral("edtNumConvenio"));
    lkpEntidade = FCampos.editor(QStringLiteral("lkpEntidade"));
    connect(chkConvenio, &QCheckBox::toggled, this, [this](bool marcado) { aoMarcarConvenio(marcado); });
    connect(adicionar, &QPushButton::clicked, this, [this] { adicionarFaixa(); });
    connect(remover, &QPushButton::clicked, this, [this] { removerFaixa(); });
    connect(grdFaixas, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { alterarFaixa(i.row()); });
    connect(pgcTabela, &QTabWidget::currentChanged, this, [this, faixas](int) {
        if (pgcTabela->currentWidget() == faixas) recarregarFaixas();
    });
    FModeloFaixas.setDataSet(registro().dataSet(kFaixasDaTabela),
                             {{QStringLiteral("DE_TABPRECOHORARIO"), QStringLiteral("Descrição"), {}},
                              {QStringLiteral("HR_INICIO"), QStringLiteral("Início"), {}},
                              {QStringLiteral("HR_FIM"), QStringLiteral("Fim"), {}},
                              {QStringLiteral("VL_TABPRECOHORARIO"), QStringLiteral("Valor"), {}}});
    pgcTabela->setCurrentIndex(0);
    aoMarcarConvenio(false);
}

void Tfrm_cad_VORAN_TABELAPRECO::aoMarcarConvenio(bool marcado)
{
    for (QWidget* w : {static_cast<QWidget*>(lblEntidade), lkpEntidade, static_cast<QWidget*>(lblNumConvenio),
                       edtNumConvenio})
        if (w) w->setVisible(marcado);
    if (!marcado && registro().emEdicao()) {
        if (auto* combo = qobject_cast<QComboBox*>(lkpEntidade)) combo->setCurrentIndex(0);
        if (auto* numero = qobject_cast<QLineEdit*>(edtNumConvenio)) numero->setText(QStringLiteral("0"));
    }
}

void Tfrm_cad_VORAN_TABELAPRECO::depoisMudarRegistro()
{
    // A table cannot name itself as its new-access table.
    const QString tabela = registro().chave();
    if (!FListaSemTabela || *FListaSemTabela != tabela) {
        FCampos.reabrirLista(QStringLiteral("lkpTabelaNovoAcesso"), {{QStringLiteral("COD"), tabela}});
        FListaSemTabela = tabela;
    }
    Tfrm_FormBasicoEdicao3::depoisMudarRegistro();
    const bool marcado = chkConvenio->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lblEntidade), lkpEntidade, static_cast<QWidget*>(lblNumConvenio),
                       edtNumConvenio})
        if (w) w->setVisible(marcado);
    FModeloFaixas.atualizar();
    grdFaixas->resizeColumnsToContents();
}

void Tfrm_cad_VORAN_TABELAPRECO::Pesquisar()
{
    const QString cod = pesquisarTabelaPreco(ambiente(), this);
    if (!cod.isEmpty()) GetSQL(cod);
    pgcTabela->setCurrentIndex(0);
}

void Tfrm_cad_VORAN_TABELAPRECO::recarregarFaixas()
{
    if (qv::fb::DataSet* ds = registro().dataSet(kFaixasDaTabela); ds && registro().temRegistro()) {
        registro().recarregarDataSet(*ds);
        FModeloFaixas.atualizar();
        grdFaixas->resizeColumnsToContents();
    }
}

QString Tfrm_cad_VORAN_TABELAPRECO::faixaNaLinha(int linha) const
{
    const qv::fb::DataSet* ds = FModeloFaixas.dataSet();
    if (!ds || linha < 0 || linha >= ds->recordCount()) return {};
    return ds->displayText(linha, ds->fieldIndex(QStringLiteral("HANDLE25")));
}

bool Tfrm_cad_VORAN_TABELAPRECO::adicionarFaixa()
{
    if (!registro().temRegistro() || registro().inserindo()) {
        return novaFaixaHorario(ambiente(), QString(), this);
    }
    const bool feito = novaFaixaHorario(ambiente(), registro().chave(), this);
    if (feito) recarregarFaixas();
    return feito;
}

bool Tfrm_cad_VORAN_TABELAPRECO::removerFaixa()
{
    const QString faixa = faixaNaLinha(grdFaixas->currentIndex().row());
    if (!registro().temRegistro() || faixa.isEmpty()) return false;
    const bool feito = excluirFaixaHorario(ambiente(), faixa, this);
    if (feito) recarregarFaixas();
    return feito;
}

bool Tfrm_cad_VORAN_TABELAPRECO::alterarFaixa(int linhaFaixa)
{
    const QString faixa = faixaNaLinha(linhaFaixa);
    if (!registro().temRegistro() || faixa.isEmpty()) return false;
    const bool feito = alterarFaixaHorario(ambiente(), faixa, this);
    if (feito) recarregarFaixas();
    return feito;
}

Tfrm_pesq_VORAN_TABELAPRECO::Tfrm_pesq_VORAN_TABELAPRECO(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, descricaoPesquisaTabelaPreco(), parent)
{
    setObjectName(QStringLiteral("frm_pesq_VORAN_TABELAPRECO"));
    setNomeFormulario(QStringLiteral("Pesquisa de Tabela de preço"));
}

// Hour band --------------------------------------------------------------------------------

Tfrm_cad_VORAN_TABPRECOHORARIO::Tfrm_cad_VORAN_TABPRECOHORARIO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                                               QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::make_unique<TRegistroFaixaHorario>(ambiente), parent)
{
    setObjectName(QStringLiteral("frm_cad_VORAN_TABPRECOHORARIO"));
    auto* form = new QFormLayout(pnlCampos);
    FCampos.montar(registro().descricao().campos, {}, form, pnlCampos);
}

TRegistroFaixaHorario& Tfrm_cad_VORAN_TABPRECOHORARIO::faixa()
{
    return static_cast<TRegistroFaixaHorario&>(registro());
}

bool Tfrm_cad_VORAN_TABPRECOHORARIO::novaFaixa(const QString& tabela)
{
    faixa().setCodCategoria(tabela);
    if (tabela.trimmed().isEmpty()) return faixa().novaFaixa();
    return NovoExibir(true);
}

bool Tfrm_cad_VORAN_TABPRECOHORARIO::excluirFaixa(const QString& cod)
{
    const bool feito = faixa().excluirFaixa(cod);
    depoisMudarRegistro();
    return feito;
}

void Tfrm_cad_VORAN_TABPRECOHORARIO::Pesquisar()
{
    Tfrm_FormBasicoEdicao3::Pesquisar();
    const QString cod = fm_pesq_VORAN_TABPRECOHORARIO::pesquisar(ambiente(), kTelaTabelaPreco,
                                                                 registro().descricao().funcoes.visualizar);
    if (!cod.isEmpty()) GetSQL(cod);
}

void Tfrm_cad_VORAN_TABPRECOHORARIO::atualizarBotoes()
{
    Tfrm_FormBasicoEdicao3::atualizarBotoes();
    if (!faixa().ehTolerancia()) return;
    // Only the end of the tolerance band can change, and its account while it has none.
    QStringList fixos = {QStringLiteral("edtDescricao"), QStringLiteral("edtInicio"), QStringLiteral("edtValor"),
                         QStringLiteral("lkpFormaRecebimento")};
    if (faixa().temConta()) fixos << QStringLiteral("lkpPlanoConta");
    for (const QString& objeto : fixos)
        if (QWidget* w = FCampos.editor(objeto)) w->setEnabled(false);
}

// Launchers --------------------------------------------------------------------------------

void executarCadastroTabelaPreco(TContextoMenuAdm& contexto)
{
    Tfrm_cad_VORAN_TABELAPRECO janela(contexto.ambiente, tfEdicaoNormal, &contexto.janela);
    janela.execute();
}

QString pesquisarTabelaPreco(TAmbienteCadastro& ambiente, QWidget* parent)
{
    Tfrm_pesq_VORAN_TABELAPRECO janela(ambiente, parent);
    QString cod;
    janela.pesquisar(cod);
    return cod;
}

bool novaFaixaHorario(TAmbienteCadastro& ambiente, const QString& tabela, QWidget* parent)
{
    Tfrm_cad_VORAN_TABPRECOHORARIO janela(ambiente, tfEdicaoSimples, parent);
    return janela.novaFaixa(tabela);
}

bool alterarFaixaHorario(TAmbienteCadastro& ambiente, const QString& faixa, QWidget* parent)
{
    Tfrm_cad_VORAN_TABPRECOHORARIO janela(ambiente, tfEdicaoSimples, parent);
    return janela._Alterar(faixa);
}

bool excluirFaixaHorario(TAmbienteCadastro& ambiente, const QString& faixa, QWidget* parent)
{
    Tfrm_cad_VORAN_TABPRECOHORARIO janela(ambiente, tfEdicaoSimples, parent);
    return janela.excluirFaixa(faixa);
}

}  // namespace qv::adm
