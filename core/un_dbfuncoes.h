#pragma once
// Small dataset helpers: a detached in-memory copy of a dataset, and a dataset name made
// from a caption.

#include "platform/fb/column.h"
#include "platform/fb/dataset.h"

#include <QString>

#include <vector>

// Fields and rows copied out of a dataset; lives without any database.
struct TClientDataSet {
    std::vector<qv::fb::Column> fields;  // name, type, size and nullability, in order
    std::vector<qv::fb::Row> rows;

    int fieldIndex(const QString& name) const;  // case-insensitive; -1 when missing
    // Throws qv::fb::Error when the row or the field is missing.
    const qv::fb::Value& value(int row, const QString& field) const;
};

class TDBFuncoes {
public:
    // Every row from the first, each field copied by name; prDataSet is left after its last row.
    TClientDataSet cloneDataSet(qv::fb::DataSet& prDataSet) const;
    // prNome without dots, commas, accents (to the plain letter) and blanks.
    static QString preparaNomeDataSet(const QString& prNome);
};
