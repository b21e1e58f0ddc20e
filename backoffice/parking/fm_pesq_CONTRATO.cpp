/*
 * Searches monthly customers' contracts and shows the vehicles and cards of the selected one below
 * the result grid. The window supplies the filter and the base search form runs the query, while
 * two separate executors load the detail grids. A change of current row or a reset of the result
 * model reloads both details by the contract's key. The models point at datasets owned by the
 * executors, so they must be detached before those are destroyed.
 */
#include "backoffice/parking/fm_pesq_CONTRATO.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/framework/grade_leitura.h"
#include "backoffice/parking/cadastro_contrato.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_parametro.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/un_ContratoVoran.h"

#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kModeloLeitor = QStringLiteral("PUA310V0");

QTableView* gradeDetalhe(const QString& nome, TDataSetTableModel* modelo, QWidget* pai)
{
    QTableView* grade = novaGradeLeitura(nome, pai);
    // The grid does not take ownership of the model; both detail models are children of the
    // window.
    grade->setModel(modelo);
    return grade;
}

}  // namespace

const TDescricaoPesquisa& pesquisaContrato()
{
    static const TDescricaoPesquisa d = [] {
        TDescricaoPesquisa d;
        d.titulo = QStringLiteral("Pesquisa de mensalista");
        d.segNomeTela = QStringLiteral("FRM_CAD_VORANCREDENCIADO");
        d.funcaoPesquisar = QStringLiteral("FN_CAD_VORANCREDENCIADO_PESQUISAR");
        d.campoChave = QStringLiteral("ID");
        // Field names must match the columns of the query from montarPesquisaContrato. DT_VALIDADE
        // is also what the row colouring looks up.
        d.colunas = {{QStringLiteral("NM_ENTIDADE"), QStringLiteral("Cliente"), {}},
                     {QStringLiteral("DT_VALIDADE"), QStringLiteral("Validade"), {}},
                     {QStringLiteral("DT_INICIO"), QStringLiteral("Data início"), {}},
                     {QStringLiteral("DH_ULT_ACESSO"), QStringLiteral("Últ. Acesso"), {}},
                     {QStringLiteral("VL_CONTRATO"), QStringLiteral("Valor"), {}},
                     {QStringLiteral("NM_SITUACAO"), QStringLiteral("Situação"), {}}};
        return d;
    }();
    return d;
}

Tfrm_pesq_CONTRATO::Tfrm_pesq_CONTRATO(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaContrato(), parent),
      FAmbiente(ambiente),
      cbxChave(new QComboBox(pnlFiltros)),
      edtValor(new QLineEdit(pnlFiltros)),
      cxPgDetalhes(new QTabWidget(pnlCliente)),
      FVeiculos(std::make_unique<TExecutorPesquisa>(ambiente.db)),
      FCartoes(std::make_unique<TExecutorPesquisa>(ambiente.db)),
      FModeloVeiculos(new TDataSetTableModel(this)),
      FModeloCartoes(new TDataSetTableModel(this))
{
    setObjectName(QStringLiteral("frm_pesq_CONTRATO"));
    cbxChave->setObjectName(QStringLiteral("cbxChave"));
    edtValor->setObjectName(QStringLiteral("edtValor"));
    // The order must follow TFiltroContrato::Chave, because getSQLPesquisa casts the index
    // straight to that type. An entry inserted in the middle would make the later ones search by
    // the wrong key.
    cbxChave->addItems({QStringLiteral("Todos"), QStringLiteral("Nome do cliente"), QStringLiteral("Nome do condudor"),
                        QStringLiteral("CPF/CNPJ"), QStringLiteral("Telefone"), QStringLiteral("Bairro"),
                        QStringLiteral("Placa do veículo"), QStringLiteral("Cartão")});
    cbxChave->setCurrentIndex(TFiltroContrato::NomeCliente);
    // Counting from 0 puts these ahead of whatever the base form already has in the filter row, in
    // the order listed.
    int posicao = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Chave de pesquisa"), pnlFiltros), cbxChave,
                                                      new QLabel(QStringLiteral("Valor para pesquisar"), pnlFiltros),
                                                      edtValor})
        layoutFiltros->insertWidget(posicao++, w);
    edtValor->setMinimumWidth(220);
    edtValor->setMaxLength(TFiltroContrato::kTamanhoValor);
    connect(edtValor, &QLineEdit::returnPressed, this, [this] { abreDataSet(); });

    auto* modelo = static_cast<TDataSetTableModel*>(grade().model());
    // Called with a result row to get its text colour; an empty QVariant keeps the default one. A
    // missing validity goes on as nullopt, and the days are counted from the server's date, so a
    // wrong clock on the workstation does not change the colours.
    modelo->setCorTexto([this](int linha) -> QVariant {
        const qv::fb::DataSet& ds = qry_Pesquisa();
        const int campo = ds.fieldIndex(QStringLiteral("DT_VALIDADE"));
        if (campo < 0) return {};
        const qv::fb::Value& v = ds.row(linha)[size_t(campo)];
        using qv::contrato::TCorValidade;
        switch (qv::contrato::corValidade(v.isNull() ? std::nullopt : std::optional<QDate>(v.asDate()),
                                          FAmbiente.db.getDataServidor())) {
        case TCorValidade::Vencida: return QColor(Qt::red);
        case TCorValidade::Ate5Dias: return QColor(0, 128, 0);
        case TCorValidade::Ate10Dias: return QColor(Qt::blue);
        case TCorValidade::Normal: break;
        }
        return {};
    });

    cxPgDetalhes->setObjectName(QStringLiteral("cxPgDetalhes"));
    FModeloVeiculos->setDataSet(&FVeiculos->dataSet(), {{QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), {}},
                                                        {QStringLiteral("NM_CONDUTOR"), QStringLiteral("Condutor"), {}},
                                                        {QStringLiteral("NM_SITUACAO"), QStringLiteral("Situação"), {}}});
    FModeloCartoes->setDataSet(&FCartoes->dataSet(), {{QStringLiteral("NU_SMARTCARD"), QStringLiteral("Número"), {}},
                                                      {QStringLiteral("DE_SITUACAO"), QStringLiteral("Situação"), {}}});
    cxPgDetalhes->addTab(gradeDetalhe(QStringLiteral("grdVeiculos"), FModeloVeiculos, cxPgDetalhes), QStringLiteral("Veículo"));
    cxPgDetalhes->addTab(gradeDetalhe(QStringLiteral("grdCartoes"), FModeloCartoes, cxPgDetalhes), QStringLiteral("Cartões"));
    cxPgDetalhes->setMaximumHeight(170);
    // Placed by the grid's own position, so the details stay right below it whatever else the base
    // form puts in that layout.
    layoutCliente->insertWidget(layoutCliente->indexOf(&grade()) + 1, cxPgDetalhes);
    // Both signals are needed: the first follows movement between rows, but a selection model is
    // reset without emitting it when a new search resets the data. Without the second, the details
    // of the previous result would stay on screen. Giving the grid another model would replace the
    // selection model and lose the first connection.
    connect(grade().selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { atualizarDetalhes(); });
    connect(modelo, &QAbstractItemModel::modelReset, this, [this] { atualizarDetalhes(); });
    resize(900, 600);
}

Tfrm_pesq_CONTRATO::~Tfrm_pesq_CONTRATO()
{
    // The detail grids outlive the datasets they show (they go with the window's base).
    FModeloVeiculos->setDataSet(nullptr);
    FModeloCartoes->setDataSet(nullptr);
}

// The station's reader is used only when searching by card, with smart cards turned on and the
// configured model equal to kModeloLeitor, ignoring case and outer spaces. In that case the typed
// text is ignored, and without a reader object the value is empty. In other cases the typed text
// is the value.
QString Tfrm_pesq_CONTRATO::valorPesquisa()
{
    if (cbxChave->currentIndex() != TFiltroContrato::Cartao || !FAmbiente.parametros) return edtValor->text();
    const bool leitorDaEstacao = FAmbiente.parametros->getParamUsaSmartCard()
                                 && FAmbiente.parametros->getParamSmartCardModelo().trimmed().compare(kModeloLeitor, Qt::CaseInsensitive) == 0;
    if (!leitorDaEstacao) return edtValor->text();
    return FAmbiente.leitor ? FAmbiente.leitor->getNumSmartCard() : QString();
}

TConsultaPesquisa Tfrm_pesq_CONTRATO::getSQLPesquisa()
{
    TFiltroContrato filtro;
    filtro.chave = static_cast<TFiltroContrato::Chave>(std::max(0, cbxChave->currentIndex()));
    filtro.valor = valorPesquisa();
    return montarPesquisaContrato(filtro);
}

void Tfrm_pesq_CONTRATO::showEvent(QShowEvent* event)
{
    Tfrm_FormBasicoPesquisa::showEvent(event);
    // Comes after the base call, so that the value field has the last word on the focus.
    edtValor->setFocus();
}

// Runs both queries even when no row is selected: key 0 then empties the two grids.
void Tfrm_pesq_CONTRATO::atualizarDetalhes()
{
    const QString contrato = getCodigoPesquisa();
    try {
        TConsultaPesquisa veiculos;
        veiculos.sql = QStringLiteral("select v.DE_PLACA, v.NM_CONDUTOR, s.NM_SITUACAO from VORAN_CONTRATO_VEICULO v "
                                      "left join GEN_SITUACAO s on s.ID = v.GEN_SITUACAO_ID "
                                      "where v.FAT_CONTRATO_ID = :codContrato order by v.DE_PLACA");
        TConsultaPesquisa cartoes;
        // The left joins keep a card link in the list even when its card or situation cannot be
        // found. The status test is on the link itself, not on the card.
        cartoes.sql = QStringLiteral("select sc.NU_SMARTCARD, s.DE_SITUACAO from VORAN_CONTRATO_SMARTCARD c "
                                     "left join ACS_CRED_SMARTCARD l on l.ID = c.ACS_CRED_SMARTCARD_ID "
                                     "left join ACS_SMARTCARD sc on sc.ID = l.ACS_SMARTCARD_ID "
                                     "left join SITUACAO s on s.HANDLE25 = c.FK_SITUACAO "
                                     "where c.FAT_CONTRATO_ID = :codContrato and c.FL_STATUS = 0 order by sc.NU_SMARTCARD");
        const std::int64_t chave = contrato.toLongLong();  // 0, matching nothing, without a row
        // The name has to match the :codContrato placeholder in both statements, written here
        // without the colon.
        veiculos.parametros.emplace_back(QStringLiteral("codContrato"), chave);
        cartoes.parametros.emplace_back(QStringLiteral("codContrato"), chave);
        FVeiculos->executar(veiculos);
        FCartoes->executar(cartoes);
    } catch (const std::exception& erro) {
        TFuncoes::msgErroOK(qv::textoFalha(erro));
    }
    // Refreshed after a failure too, because the first query may have replaced its dataset before
    // the second one failed, and the grids must match what the datasets now hold.
    FModeloVeiculos->atualizar();
    FModeloCartoes->atualizar();
}

namespace fm_pesq_CONTRATO {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_CONTRATO>(a); }
}
