#include "platform/report/row_source.h"

#include "platform/fb/dataset.h"

#include <stdexcept>

namespace qv::report {

MemoryRows::MemoryRows(const QStringList& fields) : m_fieldCount(static_cast<int>(fields.size()))
{
    for (int i = 0; i < m_fieldCount; ++i) m_index.insert(fields[i].toUpper(), i);
}

MemoryRows& MemoryRows::append(qv::fb::Row row)
{
    if (static_cast<int>(row.size()) != m_fieldCount)
        throw std::invalid_argument("report row size differs from its field count");
    m_rows.push_back(std::move(row));
    return *this;
}

int MemoryRows::rowCount() const { return static_cast<int>(m_rows.size()); }

int MemoryRows::fieldIndex(const QString& name) const { return m_index.value(name.toUpper(), -1); }

const qv::fb::Value& MemoryRows::value(int row, int field) const
{
    return m_rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(field));
}

DataSetRows::DataSetRows(const qv::fb::DataSet& dataSet) : m_dataSet(dataSet) {}

int DataSetRows::rowCount() const { return static_cast<int>(m_dataSet.rows().size()); }

int DataSetRows::fieldIndex(const QString& name) const { return m_dataSet.fieldIndex(name); }

const qv::fb::Value& DataSetRows::value(int row, int field) const
{
    return m_dataSet.row(row).at(static_cast<std::size_t>(field));
}

}  // namespace qv::report
