/*
 * Builds the registration and search windows of the lookup tables from the description of a
 * TMembroGenerico, so a new table needs a description rather than a new window. Pesquisar runs the
 * member's search and hands the chosen key to GetSQL. The make window adds a grid over the
 * GEN_MARCA_MODELO data set of its registro(). Its buttons go through the free functions, which
 * open a short-lived model window per operation; once one reports success, the data set is
 * reloaded and then the grid model.
 */
#include "manager/fm_cad_generico.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv::adm {

// The base class takes ownership of the engine: the one passed in or, when prRegistro is null, one
// made for the member. It is built first, so pnlCampos already exists when layoutPrincipal is
// attached to it.
Tfrm_cad_generico::Tfrm_cad_generico(TAmbienteCadastro& ambiente, TMembroGenerico membro, TTipoForm prTipoForm,
                                     std::unique_ptr<TRegistroCadastro> prRegistro, QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm,
                             prRegistro ? std::move(prRegistro) : criarRegistroGenerico(membro, ambiente), parent),
      layoutPrincipal(new QVBoxLayout(pnlCampos)),
      FMembro(membro)
{
    setObjectName(QStringLiteral("frm_cad_") + descricaoGenerico(membro).cadastro.nomeTabela.toLower());
    layoutPrincipal->setContentsMargins(0, 0, 0, 0);
    auto* campos = new QFormLayout;
    FCampos.montar(registro().descricao().campos, {}, campos, pnlCampos);
    layoutPrincipal->addLayout(campos);
    resize(560, 260);
}

void Tfrm_cad_generico::Pesquisar()
{
    // A member described without search SQL has nothing to search, so F5 does nothing there.
    if (descricaoGenerico(FMembro).pesquisa.sqlBase.isEmpty()) return;
    const QString cod = pesquisarGenerico(ambiente(), FMembro, this);
    // An empty key means no row was chosen; the record on screen then stays as it is.
    if (!cod.isEmpty()) GetSQL(cod);
}

Tfrm_pesq_generico::Tfrm_pesq_generico(TAmbienteCadastro& ambiente, TMembroGenerico membro, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, descricaoGenerico(membro).pesquisa, parent)
{
    setObjectName(QStringLiteral("frm_pesq_") + descricaoGenerico(membro).cadastro.nomeTabela.toLower());
}

Tfrm_cad_marca::Tfrm_cad_marca(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_cad_generico(ambiente, TMembroGenerico::Marca, prTipoForm, nullptr, parent),
      FModelos(this),
      grdModelos(new QTableView(pnlCampos)),
      btnIncluirModelo(new QPushButton(QStringLiteral("Incluir novo modelo de veículo."), pnlCampos)),
      btnExcluirModelo(new QPushButton(QStringLiteral("Excluir um modelo de veículo."), pnlCampos))
{
    grdModelos->setObjectName(QStringLiteral("grdModelos"));
    btnIncluirModelo->setObjectName(QStringLiteral("btnIncluirModelo"));
    btnExcluirModelo->setObjectName(QStringLiteral("btnExcluirModelo"));
    // In a dialog an auto-default button can be pressed by Enter; turning it off keeps Enter in a
    // field from opening a model window.
    for (QPushButton* b : {btnIncluirModelo, btnExcluirModelo}) b->setAutoDefault(false);
    grdModelos->setModel(&FModelos);
    // Editing in the cell is off, which leaves the double click to alterarModelo.
    grdModelos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdModelos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdModelos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdModelos->verticalHeader()->hide();
    grdModelos->horizontalHeader()->setStretchLastSection(true);
    // Only NM_MODELO gets a column; modeloAtual takes the ID from the data set itself.
    FModelos.setDataSet(registro().dataSet(QStringLiteral("GEN_MARCA_MODELO")),
                        {{QStringLiteral("NM_MODELO"), QStringLiteral("Modelo"), {}}});

    auto* dica = new QLabel(QStringLiteral("Para alterar um modelo clique duas vezes sobre o item que deseja alterar."),
                            pnlCampos);
    dica->setObjectName(QStringLiteral("lblDicaModelo"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnIncluirModelo);
    botoes->addWidget(btnExcluirModelo);
    botoes->addStretch(1);
    // The generic constructor has already put the fields into layoutPrincipal, so these parts land
    // below them.
    layoutPrincipal->addLayout(botoes);
    layoutPrincipal->addWidget(grdModelos, 1);
    layoutPrincipal->addWidget(dica);

    connect(btnIncluirModelo, &QPushButton::clicked, this, [this] { incluirModelo(); });
    connect(btnExcluirModelo, &QPushButton::clicked, this, [this] { excluirModelo(); });
    connect(grdModelos, &QTableView::doubleClicked, this, [this] { alterarModelo(); });
    resize(620, 480);
}

// Answers the ID of the grid's current row, or 0 for no model. The view's row number is used
// directly as the data set's row, so a sorting or filtering proxy between them would make it pick
// the wrong model.
std::int64_t Tfrm_cad_marca::modeloAtual() const
{
    const qv::fb::DataSet* modelos = FModelos.dataSet();
    const int linha = grdModelos->currentIndex().row();
    if (!modelos || !modelos->isOpen() || linha < 0 || linha >= modelos->recordCount()) return 0;
    return modelos->row(linha)[size_t(modelos->fieldIndex(QStringLiteral("ID")))].asInt64();
}

void Tfrm_cad_marca::depoisMudarRegistro()
{
    Tfrm_cad_generico::depoisMudarRegistro();
    FModelos.atualizar();
}

void Tfrm_cad_marca::recarregarModelos()
{
    // The data set is read again before the grid model is refreshed; the other way round the grid
    // would refresh from the old rows.
    if (qv::fb::DataSet* modelos = registro().dataSet(QStringLiteral("GEN_MARCA_MODELO"))) registro().recarregarDataSet(*modelos);
    FModelos.atualizar();
}

bool Tfrm_cad_marca::incluirModelo()
{
    // A model is created with its make's ID, so a make still being inserted is refused until it is
    // stored.
    if (!registro().temRegistro() || registro().inserindo()) return false;
    if (!novoModelo(ambiente(), registro().valor(QStringLiteral("ID")).asInt64(), this)) return false;
    recarregarModelos();
    return true;
}

bool Tfrm_cad_marca::excluirModelo()
{
    const std::int64_t modelo = modeloAtual();
    // The qualified name is needed: inside the class, plain excluirModelo finds the member, which
    // hides the free function. The tests before it stop the chain, so no window is built without a
    // model.
    if (!registro().temRegistro() || modelo == 0 || !qv::adm::excluirModelo(ambiente(), modelo, this)) return false;
    recarregarModelos();
    return true;
}

bool Tfrm_cad_marca::alterarModelo()
{
    const std::int64_t modelo = modeloAtual();
    if (!registro().temRegistro() || modelo == 0 || !qv::adm::alterarModelo(ambiente(), modelo, this)) return false;
    recarregarModelos();
    return true;
}

void executarCadastroGenerico(TAmbienteCadastro& ambiente, TMembroGenerico membro, QWidget* parent)
{
    // The make needs its own class for the models grid; through the generic one it would open
    // without it.
    if (membro == TMembroGenerico::Marca) {
        Tfrm_cad_marca janela(ambiente, tfEdicaoNormal, parent);
        janela.execute();
        return;
    }
    Tfrm_cad_generico janela(ambiente, membro, tfEdicaoNormal, nullptr, parent);
    janela.execute();
}

QString pesquisarGenerico(TAmbienteCadastro& ambiente, TMembroGenerico membro, QWidget* parent)
{
    Tfrm_pesq_generico janela(ambiente, membro, parent);
    QString cod;
    janela.pesquisar(cod);
    return cod;
}

namespace {

// The model window in the simple kind, with its engine at hand.
struct TJanelaModelo {
    TJanelaModelo(TAmbienteCadastro& ambiente, QWidget* parent)
    {
        // The raw pointer is taken before the engine is moved into the window. The window owns the
        // engine from then on, so registro is valid just as long as janela.
        auto r = std::make_unique<TRegistroMarcaModelo>(ambiente);
        registro = r.get();
        janela = std::make_unique<Tfrm_cad_generico>(ambiente, TMembroGenerico::MarcaModelo, tfEdicaoSimples,
                                                     std::move(r), parent);
    }
    TRegistroMarcaModelo* registro = nullptr;
    std::unique_ptr<Tfrm_cad_generico> janela;
};

}  // namespace

bool novoModelo(TAmbienteCadastro& ambiente, std::int64_t marca, QWidget* parent)
{
    TJanelaModelo m(ambiente, parent);
    // The engine must know the make before _Novo starts the new record.
    m.registro->setMarca(marca);
    return m.janela->_Novo();
}

bool alterarModelo(TAmbienteCadastro& ambiente, std::int64_t modelo, QWidget* parent)
{
    TJanelaModelo m(ambiente, parent);
    return m.janela->_Alterar(QString::number(modelo));
}

bool excluirModelo(TAmbienteCadastro& ambiente, std::int64_t modelo, QWidget* parent)
{
    TJanelaModelo m(ambiente, parent);
    return m.janela->_Excluir(QString::number(modelo));
}

void executarCadastroFormaPagamento(TAmbienteCadastro& ambiente, TRegistroFormaPagamento::MaiorOrdemFn maiorOrdem,
                                    QWidget* parent)
{
    // Passing an engine here keeps the generic constructor from making the member's default one,
    // which would lack maiorOrdem.
    Tfrm_cad_generico janela(ambiente, TMembroGenerico::FormaPagamento, tfEdicaoNormal,
                             std::make_unique<TRegistroFormaPagamento>(ambiente, std::move(maiorOrdem)), parent);
    janela.execute();
}

}  // namespace qv::adm
