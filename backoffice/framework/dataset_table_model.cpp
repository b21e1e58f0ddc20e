/*
 * Adapts a dataset, or another source of rows, to Qt's table model and answers the views about
 * cells, headings and row keys. Both setDataSet overloads wrap the dataset in a row source and
 * hand it to setFonte, which calls atualizar to work out the columns and their field positions
 * inside a model reset. From then on data turns a view row into a source row and a view column
 * into its stored position. fetchMore adds rows without a reset, so the columns stay as they are.
 */
#include "backoffice/framework/dataset_table_model.h"

#include <QColor>
#include <QComboBox>
#include <QListView>
#include <QScopeGuard>

#include <algorithm>

namespace {

// The rows of a dataset as it stands: none while it is closed.
class TLinhasDataSet final : public TFonteLinhas {
public:
    explicit TLinhasDataSet(const qv::fb::DataSet& dataSet, std::shared_ptr<const qv::fb::DataSet> dono = {})
        : m_dono(std::move(dono)), m_dataSet(dataSet)
    {
    }

    int linhas() const override { return m_dataSet.isOpen() ? m_dataSet.recordCount() : 0; }
    QStringList campos() const override
    {
        QStringList nomes;
        if (m_dataSet.isOpen())
            for (const qv::fb::Column& c : m_dataSet.columns()) nomes.append(c.name);
        return nomes;
    }
    int campo(const QString& nome) const override { return m_dataSet.isOpen() ? m_dataSet.fieldIndex(nome) : -1; }
    // Neither this nor texto checks its arguments: the row must come from a range check such as
    // linhaDaFonte, and the field must not be the -1 that campo gives for a missing name.
    const qv::fb::Value& valor(int linha, int campo) const override { return m_dataSet.row(linha)[size_t(campo)]; }
    QString texto(int linha, int campo) const override { return m_dataSet.displayText(linha, campo); }

private:
    std::shared_ptr<const qv::fb::DataSet> m_dono;  // none: the dataset's owner keeps it
    const qv::fb::DataSet& m_dataSet;
};

}  // namespace

TDataSetTableModel::TDataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetTableModel::setDataSet(const qv::fb::DataSet* dataSet, std::vector<Coluna> colunas)
{
    setFonte(dataSet ? std::make_shared<TLinhasDataSet>(*dataSet) : nullptr, std::move(colunas));
    // Set after setFonte, which clears m_dataSet for sources that are not datasets.
    m_dataSet = dataSet;
}

void TDataSetTableModel::setDataSet(std::shared_ptr<const qv::fb::DataSet> dataSet, std::vector<Coluna> colunas)
{
    // Taken before the move below empties dataSet; the pointer stays good because the row source
    // now shares ownership.
    const qv::fb::DataSet* ds = dataSet.get();
    setFonte(ds ? std::make_shared<TLinhasDataSet>(*ds, std::move(dataSet)) : nullptr, std::move(colunas));
    m_dataSet = ds;
}

void TDataSetTableModel::setFonte(std::shared_ptr<TFonteLinhas> fonte, std::vector<Coluna> colunas)
{
    m_dataSet = nullptr;
    m_fonte = std::move(fonte);
    m_desenhadas = std::move(colunas);
    atualizar();
}

void TDataSetTableModel::setLinhaVazia(bool vazia)
{
    if (vazia == m_linhaVazia) return;
    beginResetModel();
    m_linhaVazia = vazia;
    endResetModel();
}

void TDataSetTableModel::atualizar()
{
    beginResetModel();
    m_efetivas.clear();
    m_indices.clear();
    const QStringList campos = m_fonte ? m_fonte->campos() : QStringList();
    // Without chosen columns the fields of the result serve, so a closed source has no columns at
    // all; chosen columns keep their headings even then.
    if (m_desenhadas.empty()) {
        for (const QString& c : campos) m_efetivas.push_back({c, c, {}});
    } else {
        m_efetivas = m_desenhadas;
    }
    // An empty field list also covers a null m_fonte, so the source is not asked; -1 makes data
    // leave that column's cells blank.
    for (const Coluna& c : m_efetivas) m_indices.push_back(campos.isEmpty() ? -1 : m_fonte->campo(c.campo));
    endResetModel();
}

int TDataSetTableModel::linhaDaFonte(int linha) const
{
    // With the empty row shown, view row 0 becomes -1 (no source row) and view row 3 becomes
    // source row 2.
    const int fonte = linha - deslocamento();
    return fonte >= 0 && m_fonte && fonte < m_fonte->linhas() ? fonte : -1;
}

int TDataSetTableModel::maiorTexto(int coluna) const
{
    if (!m_fonte || coluna < 0 || size_t(coluna) >= m_indices.size() || m_indices[size_t(coluna)] < 0) return 0;
    const int campo = m_indices[size_t(coluna)];
    qsizetype maior = 0;
    for (int i = 0, n = m_fonte->linhas(); i < n; ++i) maior = std::max(maior, m_fonte->texto(i, campo).size());
    return int(maior);
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return (m_fonte ? m_fonte->linhas() : 0) + deslocamento();
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_efetivas.size());
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int linha = linhaDaFonte(index.row());
    // The empty row stops here, so it has no text, colour, check box or key; its Qt::UserRole
    // answer is an invalid QVariant.
    if (linha < 0) return {};
    if (role == Qt::ForegroundRole) return m_corTexto ? m_corTexto(linha) : QVariant();
    if (role == Qt::BackgroundRole) {
        const int cor = m_campoCor.isEmpty() ? -1 : m_fonte->campo(m_campoCor);
        if (cor < 0) return {};
        const qv::fb::Value& v = m_fonte->valor(linha, cor);
        bool ok = false;
        const qint64 bgr = v.asString().trimmed().toLongLong(&ok);
        if (v.isNull() || !ok) return {};
        // Red is the low byte: 255 gives (255, 0, 0), pure red, and 16711680 (0xFF0000) gives (0,
        // 0, 255), pure blue.
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }
    if (role == Qt::UserRole) {
        const int chave = m_campoChave.isEmpty() ? -1 : m_fonte->campo(m_campoChave);
        if (chave < 0) return {};
        const qv::fb::Value& v = m_fonte->valor(linha, chave);
        return v.kind() == qv::fb::Value::Kind::Int ? QVariant(qlonglong(v.asInt64())) : QVariant(v.asString());
    }
    const int campo = m_indices[size_t(index.column())];
    if (campo < 0) return {};
    const Coluna& coluna = m_efetivas[size_t(index.column())];
    // A flag column answers the check state alone, so its stored value is not also drawn as text
    // beside the box.
    if (!coluna.valorMarcado.isNull()) {
        if (role != Qt::CheckStateRole) return {};
        return m_fonte->valor(linha, campo).matches(coluna.valorMarcado) ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole) return {};
    return m_fonte->texto(linha, campo);
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_efetivas[size_t(section)].titulo;
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TDataSetTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // count equal to rowCount() and above zero means there is a source to drop. The columns are
    // left in place, since only rows are announced as removed.
    if (parent.isValid() || m_linhaVazia || row != 0 || count <= 0 || count != rowCount()) return false;
    beginRemoveRows(parent, 0, count - 1);
    m_fonte.reset();
    m_dataSet = nullptr;
    endRemoveRows();
    return true;
}

bool TDataSetTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_lendo && m_fonte && m_fonte->temMais();
}

void TDataSetTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    m_lendo = true;
    const auto lido = qScopeGuard([this] { m_lendo = false; });
    const int lidas = m_fonte->lerMais();
    if (lidas <= 0) return;
    // lerMais has not changed linhas() yet, so rowCount() is still the old total: with 100 source
    // rows, an empty row and 50 read, rows 101 to 150 are announced. incluirLidas must stay
    // between the begin and end calls, or the views would see a count that disagrees with the
    // announcement.
    const int primeira = rowCount();
    beginInsertRows({}, primeira, primeira + lidas - 1);
    m_fonte->incluirLidas();
    endInsertRows();
}

void ajustarLista(QComboBox& lista, const TDataSetTableModel& modelo)
{
    lista.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Measures the column the list displays, so modelColumn must be set before this call.
    lista.setMinimumContentsLength(modelo.maiorTexto(lista.modelColumn()));
    if (auto* linhas = qobject_cast<QListView*>(lista.view())) linhas->setUniformItemSizes(true);
}
