/*
 * Builds the person window and keeps its parts in step with one TRegistroEntidade. Loading,
 * inserting and saving go through the base form; the overrides then bring the kind check boxes,
 * the page for the person type, the address tab and the photo into line with the record.
 * transferirCampos carries the ticked kinds back to it. Addresses, telephones, e-mails, contacts
 * and notes are edited in dialogs of their own, opened through abrirDialogo, and only while the
 * person is not being edited.
 */
#include "backoffice/people/fm_cad_entidade.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/framework/listas_registro.h"
#include "backoffice/people/descricoes_cadastro.h"
#include "backoffice/people/fm_cad_CONTATOENTIDADE.h"
#include "backoffice/people/fm_cad_EMAILENTIDADE.h"
#include "backoffice/people/fm_cad_HISTORICOENTIDADE.h"
#include "backoffice/people/fm_cad_TELEFONEENTIDADE.h"
#include "backoffice/people/fm_cad_endereco_entidade.h"
#include "backoffice/people/fm_pesq_entidade.h"
#include "backoffice/people/registros_cadastro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace DepEntidade;

namespace {

// Adds a titled box to destino and returns the empty form layout inside it, ready for
// FCampos.montar to fill.
QFormLayout* grupo(const QString& titulo, QWidget* pai, QLayout* destino)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* layout = new QFormLayout(caixa);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    destino->addWidget(caixa);
    return layout;
}

// Draws a grey head and shoulders in the size of cxImgFoto, so scaling leaves it as it is. Both
// shapes are centred on x = 60 (35 + 25 and 20 + 40), and the body ends at the lower edge, 88 + 62
// = 150.
QPixmap fotoPadrao()
{
    QPixmap foto(120, 150);
    foto.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter p(&foto);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb0, 0xb0, 0xb0));
    p.drawEllipse(QRect(35, 25, 50, 55));
    p.drawRoundedRect(QRect(20, 88, 80, 62), 20, 20);
    return foto;
}

}  // namespace

// The record given to the base is a TRegistroEntidade, and entidade() depends on that. Parts made
// here without a parent get one when they are put into a layout, a tab or a scroll area. The tabs
// are built first, then the signals that need finished grids and editors are connected, and the
// state is applied last.
Tfrm_cad_entidade::Tfrm_cad_entidade(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::make_unique<TRegistroEntidade>(ambiente), parent),
      cxPageControl(new QTabWidget(pnlCampos)),
      cxPaginasGeral(new QStackedWidget),
      cxTabDadosPessoaFisica(new QWidget),
      cxTabDadosPessoaJuridica(new QWidget),
      cxTabEndereco(new QWidget),
      cxCbxCliente(new QCheckBox(QStringLiteral("Cliente"))),
      cxCbxFornecedor(new QCheckBox(QStringLiteral("Fornecedor"))),
      cxCbxFuncionario(new QCheckBox(QStringLiteral("Funcionário"))),
      cxImgFoto(new QLabel),
      btnCarregarFoto(new QPushButton(QStringLiteral("Carregar foto"))),
      btnLimparFoto(new QPushButton(QStringLiteral("Limpar foto"))),
      edtTX_EVENTO(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("frm_cad_entidade"));
    const std::vector<TCampoTela>& campos = registro().descricao().campos;
    auto* area = new QVBoxLayout(pnlCampos);
    area->setContentsMargins(0, 0, 0, 0);

    // Header: key, name and person type.
    auto* cabecalho = new QFormLayout;
    area->addLayout(cabecalho);
    for (const TCampoTela& c : campos) {
        // Fields that name a table belong to a dependent and are placed in the group boxes further
        // down. TX_OBSERVACAO has its place on the history tab.
        if (!c.tabela.isEmpty() || c.coluna == QLatin1String("TX_OBSERVACAO")) continue;
        QLabel* rotulo = nullptr;
        QWidget* editor = FCampos.criar(c, pnlCampos, &rotulo);
        cabecalho->addRow(rotulo, editor);
    }
    area->addWidget(cxPageControl, 1);
    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));

    // "Geral": one page of two, chosen by the person type.
    cxPaginasGeral->setObjectName(QStringLiteral("cxPaginasGeral"));
    cxTabDadosPessoaFisica->setObjectName(QStringLiteral("cxTabDadosPessoaFisica"));
    cxTabDadosPessoaJuridica->setObjectName(QStringLiteral("cxTabDadosPessoaJuridica"));
    auto* fisica = new QHBoxLayout(cxTabDadosPessoaFisica);
    auto* colunaDocumentos = new QVBoxLayout;
    auto* colunaOutros = new QVBoxLayout;
    // The stretches 3 and 2 share the width, about 600 to 400 pixels out of 1000.
    fisica->addLayout(colunaDocumentos, 3);
    fisica->addLayout(colunaOutros, 2);
    // montar gets the whole field list each time; the dependent's name is what separates one box
    // from the next.
    FCampos.montar(campos, kFisica, grupo(QStringLiteral("Dados pessoais"), cxTabDadosPessoaFisica, colunaDocumentos),
                   cxTabDadosPessoaFisica);
    cxImgFoto->setObjectName(QStringLiteral("cxImgFoto"));
    // mostrarFoto scales to the label's current size and already runs during construction, so the
    // size has to be fixed here and not left to the layout.
    cxImgFoto->setFixedSize(120, 150);
    cxImgFoto->setAlignment(Qt::AlignCenter);
    colunaOutros->addWidget(cxImgFoto, 0, Qt::AlignHCenter);
    auto* botoesFoto = new QHBoxLayout;
    btnCarregarFoto->setObjectName(QStringLiteral("btnCarregarFoto"));
    btnLimparFoto->setObjectName(QStringLiteral("btnLimparFoto"));
    for (QPushButton* b : {btnCarregarFoto, btnLimparFoto}) {
        // Otherwise Enter in a field could press one of these buttons when the form is shown as a
        // dialog.
        b->setAutoDefault(false);
        botoesFoto->addWidget(b);
    }
    colunaOutros->addLayout(botoesFoto);
    connect(btnCarregarFoto, &QPushButton::clicked, this, &Tfrm_cad_entidade::carregarFoto);
    connect(btnLimparFoto, &QPushButton::clicked, this, &Tfrm_cad_entidade::limparFoto);
    // The file chooser is kept in a replaceable function. It returns an empty path when the user
    // cancels, and carregarFoto then does nothing.
    FEscolherArquivoFoto = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Foto"), QString(),
                                            QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
    };
    FCampos.montar(campos, kTrabalho, grupo(QStringLiteral("Local de trabalho"), cxTabDadosPessoaFisica, colunaOutros),
                   cxTabDadosPessoaFisica);
    FCampos.montar(campos, kConjuge, grupo(QStringLiteral("Cônjuge"), cxTabDadosPessoaFisica, colunaOutros),
                   cxTabDadosPessoaFisica);
    colunaOutros->addStretch(1);

    auto* juridica = new QVBoxLayout(cxTabDadosPessoaJuridica);
    FCampos.montar(campos, kJuridica, grupo(QStringLiteral("Pessoa jurídica"), cxTabDadosPessoaJuridica, juridica),
                   cxTabDadosPessoaJuridica);
    juridica->addWidget(new QLabel(QStringLiteral("Contatos"), cxTabDadosPessoaJuridica));
    // The list name ties the grid to its data. abrirDialogo uses the same name to read the
    // selected row and to reload the list afterwards.
    juridica->addWidget(FListas.criarGrade(QStringLiteral("grdContatos"), kContatos,
                                           {{QStringLiteral("NM_CONTATO"), QStringLiteral("Contato"), {}},
                                            {QStringLiteral("NU_DDD"), QStringLiteral("DDD"), {}},
                                            {QStringLiteral("NU_TELEFONE"), QStringLiteral("Telefone"), {}},
                                            {QStringLiteral("DT_INICIOMANDATO"), QStringLiteral("Inicio"), {}},
                                            {QStringLiteral("DT_FIMMANDATO"), QStringLiteral("Fim"), {}}},
                                           cxTabDadosPessoaJuridica),
                        1);
    QPushButton* btnNovoContato = botaoLista(QStringLiteral("btnNovoContato"), QStringLiteral("Novo contato"), cxTabDadosPessoaJuridica);
    QPushButton* btnExcluirContato =
        botaoLista(QStringLiteral("btnExcluirContato"), QStringLiteral("Excluir contato"), cxTabDadosPessoaJuridica);
    juridica->addLayout(linhaBotoesLista({btnNovoContato, btnExcluirContato}));
    cxPaginasGeral->addWidget(cxTabDadosPessoaFisica);
    cxPaginasGeral->addWidget(cxTabDadosPessoaJuridica);
    // The person's many fields scroll rather than push the window past a 768-line screen.
    auto* rolagemGeral = new QScrollArea;
    rolagemGeral->setObjectName(QStringLiteral("rolagemGeral"));
    rolagemGeral->setFrameShape(QFrame::NoFrame);
    // The stack follows the size of the scroll area, and scroll bars appear only when the area
    // gets smaller than the stack's minimum size.
    rolagemGeral->setWidgetResizable(true);
    rolagemGeral->setWidget(cxPaginasGeral);
    cxPageControl->addTab(rolagemGeral, QStringLiteral("Geral"));

    // "Histórico/Observação".
    auto* historico = new QWidget;
    auto* layoutHistorico = new QVBoxLayout(historico);
    for (const TCampoTela& c : campos) {
        if (c.coluna != QLatin1String("TX_OBSERVACAO")) continue;
        layoutHistorico->addWidget(new QLabel(c.rotulo, historico));
        layoutHistorico->addWidget(FCampos.criar(c, historico));
    }
    QTableView* grdHistorico = FListas.criarGrade(QStringLiteral("grdHistorico"), kHistorico,
                                                  {{QStringLiteral("DH_EVENTO"), QStringLiteral("Registro"), {}},
                                                   {QStringLiteral("DH_OCORRENCIA"), QStringLiteral("Ocorrencia"), {}},
                                                   {QStringLiteral("NM_PRIORIDADEHISTENTIDADE"), QStringLiteral("Prioridade"), {}},
                                                   {QStringLiteral("NM_TIPOHISTORICO"), QStringLiteral("Tipo"), {}},
                                                   {QStringLiteral("TX_EVENTO"), QStringLiteral("Descrição"), {}}},
                                                  historico);
    // The cast is not checked at run time, so criarGrade must go on giving this grid a
    // TDataSetTableModel. The row colour is taken from the named field.
    static_cast<TDataSetTableModel*>(grdHistorico->model())->setCampoCorFundo(QStringLiteral("NU_CORPRIORIDADE"));
    layoutHistorico->addWidget(grdHistorico, 1);
    edtTX_EVENTO->setObjectName(QStringLiteral("edtTX_EVENTO"));
    edtTX_EVENTO->setReadOnly(true);
    edtTX_EVENTO->setMaximumHeight(70);
    layoutHistorico->addWidget(edtTX_EVENTO);
    QPushButton* btnNovaAnotacao = botaoLista(QStringLiteral("btnNovaAnotacao"), QStringLiteral("Nova anotação"), historico);
    layoutHistorico->addWidget(btnNovaAnotacao, 0, Qt::AlignLeft);
    // This follows the selection model the grid has now. Setting another model on the grid later
    // would create a new selection model and leave the text box without updates.
    connect(grdHistorico->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        const qv::fb::DataSet* ds = registro().dataSet(kHistorico);
        // The grid row is used directly as the data set row, so a sorting model between the two
        // would show the wrong note. With no data set, no such field or no current row the box is
        // emptied.
        const int campo = ds ? ds->fieldIndex(QStringLiteral("TX_EVENTO")) : -1;
        edtTX_EVENTO->setPlainText(atual.isValid() && campo >= 0 ? ds->displayText(atual.row(), campo) : QString());
    });
    cxPageControl->addTab(historico, QStringLiteral("Histórico/Observação"));

    // "Adicionais": the kinds.
    auto* adicionais = new QWidget;
    auto* layoutAdicionais = new QVBoxLayout(adicionais);
    for (auto [caixa, nome] : {std::pair{cxCbxCliente, "cxCbxCliente"}, std::pair{cxCbxFornecedor, "cxCbxFornecedor"},
                               std::pair{cxCbxFuncionario, "cxCbxFuncionario"}}) {
        caixa->setObjectName(QLatin1String(nome));
        caixa->setParent(adicionais);
        layoutAdicionais->addWidget(caixa);
        // clicked comes only from the user, unlike toggled, which setChecked also emits. That lets
        // marcarTiposGravados and Novo set the boxes without starting an edit.
        connect(caixa, &QCheckBox::clicked, this, [this] { aoClicarTipo(); });
    }
    layoutAdicionais->addStretch(1);
    // This is the third tab, index 2, and Gravar jumps to it by that number. A tab inserted before
    // it means changing the number there too.
    cxPageControl->addTab(adicionais, QStringLiteral("Adicionais"));

    // "Endereço/Telefone/E-mail".
    cxTabEndereco->setObjectName(QStringLiteral("cxTabEndereco"));
    auto* layoutEndereco = new QGridLayout(cxTabEndereco);
    layoutEndereco->addWidget(new QLabel(QStringLiteral("Endereços"), cxTabEndereco), 0, 0, 1, 2);
    layoutEndereco->addWidget(FListas.criarGrade(QStringLiteral("grdEnderecos"), kEnderecos,
                                                 {{QStringLiteral("DE_LOGRADOURO"), QStringLiteral("Logradouro"), {}},
                                                  {QStringLiteral("DE_BAIRRO"), QStringLiteral("Bairro"), {}},
                                                  {QStringLiteral("DE_CIDADE"), QStringLiteral("Cidade"), {}},
                                                  {QStringLiteral("NM_SIGLA_UF"), QStringLiteral("UF"), {}},
                                                  {QStringLiteral("DE_COMPLEMENTO"), QStringLiteral("Complemento"), {}}},
                                                 cxTabEndereco),
                              1, 0, 1, 2);
    layoutEndereco->addWidget(new QLabel(QStringLiteral("Telefones"), cxTabEndereco), 3, 0);
    layoutEndereco->addWidget(new QLabel(QStringLiteral("E-mails"), cxTabEndereco), 3, 1);
    layoutEndereco->addWidget(FListas.criarGrade(QStringLiteral("grdTelefones"), kTelefones,
                                                 {{QStringLiteral("NU_DDD"), QStringLiteral("DDD"), {}},
                                                  {QStringLiteral("NU_TELEFONEENTIDADE"), QStringLiteral("Número"), {}},
                                                  {QStringLiteral("NM_TIPOTELEFONE"), QStringLiteral("Tipo"), {}}},
                                                 cxTabEndereco),
                              4, 0);
    layoutEndereco->addWidget(FListas.criarGrade(QStringLiteral("grdEmails"), kEmails,
                                                 {{QStringLiteral("DE_EMAIL"), QStringLiteral("Email"), {}},
                                                  {QStringLiteral("NM_TIPOEMAIL"), QStringLiteral("Tipo"), {}}},
                                                 cxTabEndereco),
                              4, 1);
    struct Botoes {
        const char* novo;
        const char* excluir;
        int linha;
        int coluna;
    };
    // Row and column put each pair of buttons right under its grid: the address grid is in row 1
    // and its buttons in row 2, the other two grids are in row 4 and their buttons in row 5.
    const Botoes botoes[] = {{"btnNovoEndereco", "btnExcluirEndereco", 2, 0},
                             {"btnNovoTelefone", "btnExcluirTelefone", 5, 0},
                             {"btnNovoEmail", "btnExcluirEmail", 5, 1}};
    // Filled in the order of botoes, the new button before the delete button, so entry i has the
    // indexes 2i and 2i + 1. The e-mail buttons, i = 2, are therefore 4 and 5, and the connections
    // below count on this order.
    std::vector<QPushButton*> criados;
    for (const Botoes& b : botoes) {
        QPushButton* novo = botaoLista(QLatin1String(b.novo), QStringLiteral("Novo"), cxTabEndereco);
        QPushButton* excluir = botaoLista(QLatin1String(b.excluir), QStringLiteral("Excluir"), cxTabEndereco);
        layoutEndereco->addLayout(linhaBotoesLista({novo, excluir}), b.linha, b.coluna);
        criados.push_back(novo);
        criados.push_back(excluir);
    }
    cxPageControl->addTab(cxTabEndereco, QStringLiteral("Endereço/Telefone/E-mail"));

    // Dialogs of the lists.
    connect(criados[0], &QPushButton::clicked, this, [this] { abrirDialogo(kEnderecos, &fm_cad_endereco_entidade::Novo, true); });
    // The last argument chooses the key: true passes the person's, as a new entry needs its owner,
    // and false passes that of the row selected in the list.
    connect(criados[1], &QPushButton::clicked, this, [this] { abrirDialogo(kEnderecos, &fm_cad_endereco_entidade::Excluir, false); });
    connect(criados[2], &QPushButton::clicked, this, [this] { abrirDialogo(kTelefones, &fm_cad_TELEFONEENTIDADE::Novo, true); });
    connect(criados[3], &QPushButton::clicked, this, [this] { abrirDialogo(kTelefones, &fm_cad_TELEFONEENTIDADE::Excluir, false); });
    connect(criados[4], &QPushButton::clicked, this, [this] { abrirDialogo(kEmails, &fm_cad_EMAILENTIDADE::Novo, true); });
    connect(criados[5], &QPushButton::clicked, this, [this] { abrirDialogo(kEmails, &fm_cad_EMAILENTIDADE::Excluir, false); });
    connect(btnNovoContato, &QPushButton::clicked, this, [this] { abrirDialogo(kContatos, &fm_cad_CONTATOENTIDADE::Novo, true); });
    connect(btnExcluirContato, &QPushButton::clicked, this,
            [this] { abrirDialogo(kContatos, &fm_cad_CONTATOENTIDADE::Excluir, false); });
    connect(btnNovaAnotacao, &QPushButton::clicked, this,
            [this] { abrirDialogo(kHistorico, &fm_cad_HISTORICOENTIDADE::Novo, true); });
    // Double click opens the selected entry for altering. History notes are left out, since their
    // dialog has no Alterar.
    const std::pair<QString, bool (*)(TAmbienteCadastro&, const QString&)> duplos[] = {
        {kEnderecos, &fm_cad_endereco_entidade::Alterar},
        {kTelefones, &fm_cad_TELEFONEENTIDADE::Alterar},
        {kEmails, &fm_cad_EMAILENTIDADE::Alterar},
        {kContatos, &fm_cad_CONTATOENTIDADE::Alterar}};
    // The lambda keeps its own copies of the list name and the function, because duplos is gone
    // once the constructor ends.
    for (const auto& [lista, lancador] : duplos) {
        for (const auto& [nome, grade] : FListas.grades())
            if (nome == lista)
                connect(grade, &QTableView::doubleClicked, this,
                        [this, l = lista, f = lancador] { abrirDialogo(l, f, false); });
    }

    auto* tipo = qobject_cast<QComboBox*>(FCampos.editor(QStringLiteral("cbxFK_TIPOPESSOA")));
    connect(tipo, &QComboBox::currentIndexChanged, this, [this] { aplicarRegraPagina(); });

    cxPageControl->setCurrentIndex(0);
    mostrarFoto();
    // A virtual call inside a constructor runs this class's version, and every widget that it
    // touches exists by now.
    depoisMudarRegistro();
    resize(1100, 680);
}

// The cast relies on the constructor always giving the base a TRegistroEntidade.
TRegistroEntidade& Tfrm_cad_entidade::entidade()
{
    return static_cast<TRegistroEntidade&>(registro());
}

bool Tfrm_cad_entidade::paginaPessoaFisica() const
{
    return cxPaginasGeral->currentWidget() == cxTabDadosPessoaFisica;
}

// Asks for the tab's own visibility; isVisible on the page would also be false whenever another
// tab is in front.
bool Tfrm_cad_entidade::abaEnderecoVisivel() const
{
    return cxPageControl->isTabVisible(cxPageControl->indexOf(cxTabEndereco));
}

// During an edit the choice in the combo box decides, otherwise the value in the record. An empty
// type is tested separately, so it leads to the legal person's page even if chavePessoaFisica is
// empty as well.
void Tfrm_cad_entidade::aplicarRegraPagina()
{
    const QString tipo = registro().emEdicao() ? FCampos.chaveEscolhida(QStringLiteral("cbxFK_TIPOPESSOA")).asString().trimmed()
                                               : registro().valor(QStringLiteral("FK_TIPOPESSOA")).asString().trimmed();
    const QString fisica = entidade().chavePessoaFisica();
    cxPaginasGeral->setCurrentWidget(!tipo.isEmpty() && tipo == fisica ? cxTabDadosPessoaFisica : cxTabDadosPessoaJuridica);
    // Brings the tab with the switched page to the front, so a change of type or a newly loaded
    // person is seen at once.
    cxPageControl->setCurrentIndex(0);
}

// The tab needs a person who is already stored, because the entries on it are created under that
// person's key. It stays hidden during an insert and stays visible while a stored person is
// edited.
void Tfrm_cad_entidade::aplicarRegraEndereco()
{
    cxPageControl->setTabVisible(cxPageControl->indexOf(cxTabEndereco),
                                 registro().temRegistro() && !registro().inserindo());
}

// Puts the stored kinds into the boxes and into the record together, so a tick that was not saved
// survives in neither.
void Tfrm_cad_entidade::marcarTiposGravados()
{
    const TRegistroEntidade::Tipos t = entidade().tiposGravados();
    cxCbxCliente->setChecked(t.cliente);
    cxCbxFornecedor->setChecked(t.fornecedor);
    cxCbxFuncionario->setChecked(t.funcionario);
    entidade().setTipos(t);
}

void Tfrm_cad_entidade::aoClicarTipo()
{
    // A change of kind is an edit of the person.
    if (registro().temRegistro() && !registro().emEdicao() && !alterar()) marcarTiposGravados();
}

// Derives the state of the controls from the record. With a stored person at rest the list buttons
// are enabled and the photo buttons disabled; during an edit it is the other way round.
void Tfrm_cad_entidade::depoisMudarRegistro()
{
    Tfrm_FormBasicoEdicao3::depoisMudarRegistro();
    FListas.atualizarTodas();
    const bool comPessoa = registro().temRegistro();
    const bool editando = registro().emEdicao();
    // The boxes stay enabled outside an edit because a click on one is what starts it, through
    // aoClicarTipo.
    for (QCheckBox* caixa : {cxCbxCliente, cxCbxFornecedor, cxCbxFuncionario}) caixa->setEnabled(comPessoa || editando);
    // Covers the address tab only. For contacts and notes abrirDialogo itself refuses to open
    // during an edit.
    for (QPushButton* b : cxTabEndereco->findChildren<QPushButton*>()) b->setEnabled(comPessoa && !editando);
    for (QPushButton* b : {btnCarregarFoto, btnLimparFoto}) b->setEnabled(editando);
    mostrarFoto();  // a cancelled edit shows the stored photo again
    aplicarRegraEndereco();
}

bool Tfrm_cad_entidade::transferirCampos()
{
    // The kinds go first, so the record holds them whatever the base transfer returns. They are
    // given by position: cliente, fornecedor, funcionario.
    entidade().setTipos({cxCbxCliente->isChecked(), cxCbxFornecedor->isChecked(), cxCbxFuncionario->isChecked()});
    return Tfrm_FormBasicoEdicao3::transferirCampos();
}

// The refresh also runs when loading fails, so the window shows what the record holds then; the
// caller still gets the base's result.
bool Tfrm_cad_entidade::GetSQL(const QString& prCod)
{
    const bool ok = Tfrm_FormBasicoEdicao3::GetSQL(prCod);
    marcarTiposGravados();
    aplicarRegraPagina();
    aplicarRegraEndereco();
    mostrarFoto();
    return ok;
}

bool Tfrm_cad_entidade::Novo()
{
    const bool ok = Tfrm_FormBasicoEdicao3::Novo();
    // The boxes are cleared only when the insert has begun. A refused one leaves the ticks of the
    // person on screen.
    if (ok) {
        for (QCheckBox* caixa : {cxCbxCliente, cxCbxFornecedor, cxCbxFuncionario}) caixa->setChecked(false);
        aplicarRegraPagina();
    }
    mostrarFoto();
    return ok;
}

// A complaint about the kinds comes back under the name cxCbxCliente, and the tab with the boxes,
// index 2, is brought forward before the focus is set. After a successful save the boxes are read
// back from the record, and a new person gets the address tab.
bool Tfrm_cad_entidade::Gravar()
{
    const bool ok = Tfrm_FormBasicoEdicao3::Gravar();
    if (!ok && registro().campoComErro() == QLatin1String("cxCbxCliente")) {
        cxPageControl->setCurrentIndex(2);
        cxCbxCliente->setFocus();
    }
    if (ok) marcarTiposGravados();
    aplicarRegraEndereco();
    return ok;
}

void Tfrm_cad_entidade::Pesquisar()
{
    GetSQL(fm_pesq_entidade::pesquisar(ambiente()));
}

bool Tfrm_cad_entidade::execute()
{
    move(0, 0);
    // Keeps the other state flags and adds maximised before the base opens the window. Restoring
    // it goes back to the size set in the constructor.
    setWindowState(windowState() | Qt::WindowMaximized);
    return Tfrm_FormBasicoEdicao3::execute();
}

// Runs one launcher for a list, with the person's key or that of the selected row, HANDLE25. A row
// with " 17 " in that field passes "17". An empty key, as when no row is selected, ends the call
// before a dialog opens, and the list is reloaded only when the launcher returns true.
void Tfrm_cad_entidade::abrirDialogo(const QString& lista, bool (*lancador)(TAmbienteCadastro&, const QString&),
                                     bool daPessoa)
{
    if (registro().emEdicao()) return;
    QString chave;
    if (daPessoa) {
        chave = registro().chave();
    } else {
        chave = FListas.valorAtual(lista, QStringLiteral("HANDLE25")).asString().trimmed();
    }
    if (chave.isEmpty()) return;
    if (lancador(ambiente(), chave)) FListas.recarregar(lista);
}

void Tfrm_cad_entidade::mostrarFoto()
{
    const QByteArray foto = entidade().foto();
    QPixmap imagem;
    // Bytes that cannot be decoded are treated like a missing photo.
    if (foto.isEmpty() || !imagem.loadFromData(foto)) imagem = fotoPadrao();
    // The proportions are kept, so a photo of 400 by 300 becomes 120 by 90 and is centred in the
    // label.
    cxImgFoto->setPixmap(imagem.scaled(cxImgFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tfrm_cad_entidade::carregarFoto()
{
    if (!registro().emEdicao()) return;
    const QString caminho = FEscolherArquivoFoto ? FEscolherArquivoFoto() : QString();
    if (caminho.isEmpty()) return;
    QFile arquivo(caminho);
    // A file that cannot be opened gives an empty array and so gets the same message as one that
    // is not an image.
    const QByteArray bytes = arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        TFuncoes::msgAvisoOK(kMsgFotoInvalida);
        return;
    }
    // The record receives the file's bytes as they were read; only the picture on screen is
    // scaled.
    entidade().definirFoto(bytes);
    mostrarFoto();
}

void Tfrm_cad_entidade::limparFoto()
{
    if (!registro().emEdicao()) return;
    // An empty array stands for no photo, and mostrarFoto then draws the grey figure.
    entidade().definirFoto({});
    mostrarFoto();
}

namespace fm_cad_entidade {
bool execute(TAmbienteCadastro& a) { return lancarExecute<Tfrm_cad_entidade>(a); }
}
