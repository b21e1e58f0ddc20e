#include "backoffice/framework/dataset_table_model.h"

#include <QColor>

TDataSetTableModel::TDataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetTableModel::setDataSet(const qv::fb::DataSet* dataSet, std::vector<Coluna> colunas)
{
    m_dataSet = dataSet;
    m_desenhadas = std::move(colunas);
    atualizar();
}

void TDataSetTableModel::atualizar()
{
    beginResetModel();
    m_efetivas.clear();
    m_indices.clear();
    if (m_dataSet && m_dataSet->isOpen()) {
        if (m_desenhadas.empty()) {
            for (const qv::fb::Column& c : m_dataSet->columns()) m_efetivas.push_back({c.name, c.name, {}});
        } else {
            m_efetivas = m_desenhadas;
        }
        for (const Coluna& c : m_efetivas) m_indices.push_back(m_dataSet->fieldIndex(c.campo));
    } else {
        m_efetivas = m_desenhadas;
        m_indices.assign(m_efetivas.size(), -1);
    }
    endResetModel();
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isOpen()) return 0;
    return m_dataSet->recordCount();
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_efetivas.size());
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::ForegroundRole) return m_corTexto ? m_corTexto(index.row()) : QVariant();
    if (role == Qt::BackgroundRole) {
        const int cor = m_campoCor.isEmpty() ? -1 : m_dataSet->fieldIndex(m_campoCor);
        if (cor < 0) return {};
        const qv::fb::Value& v = m_dataSet->row(index.row())[size_t(cor)];
        bool ok = false;
        const qint64 bgr = v.asString().trimmed().toLongLong(&ok);
        if (v.isNull() || !ok) return {};
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }
    const int campo = m_indices[size_t(index.column())];
    if (campo < 0) return {};
    const Coluna& coluna = m_efetivas[size_t(index.column())];
    if (!coluna.valorMarcado.isNull()) {
        if (role != Qt::CheckStateRole) return {};
        const qv::fb::Value& v = m_dataSet->row(index.row())[size_t(campo)];
        return v.matches(coluna.valorMarcado) ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole) return {};
    return m_dataSet->displayText(index.row(), campo);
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
