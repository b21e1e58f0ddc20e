#pragma once
// Where a report section reads its rows: a fetched dataset or rows built in memory.

#include "platform/fb/column.h"
#include "platform/fb/value.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace qv::fb {
class DataSet;
}

namespace qv::report {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    // Case-insensitive; -1 when the source has no such field.
    virtual int fieldIndex(const QString& name) const = 0;
    virtual const qv::fb::Value& value(int row, int field) const = 0;
};

// Rows held by the report itself, for computed columns and tests.
class MemoryRows final : public RowSource {
public:
    explicit MemoryRows(const QStringList& fields);
    // Throws std::invalid_argument when the row's size differs from the field count.
    MemoryRows& append(qv::fb::Row row);

    int rowCount() const override;
    int fieldIndex(const QString& name) const override;
    const qv::fb::Value& value(int row, int field) const override;

private:
    QHash<QString, int> m_index;  // upper-case name -> column
    int m_fieldCount;
    std::vector<qv::fb::Row> m_rows;
};

// The rows of an open dataset as fetched; the dataset must outlive the report's preparation.
class DataSetRows final : public RowSource {
public:
    explicit DataSetRows(const qv::fb::DataSet& dataSet);

    int rowCount() const override;
    int fieldIndex(const QString& name) const override;
    const qv::fb::Value& value(int row, int field) const override;

private:
    const qv::fb::DataSet& m_dataSet;
};

}  // namespace qv::report
