#include "core/un_dbfuncoes.h"

#include "core/un_funcoes_helpers.h"
#include "platform/fb/error.h"

int TClientDataSet::fieldIndex(const QString& name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

const qv::fb::Value& TClientDataSet::value(int row, const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0 || row < 0 || row >= static_cast<int>(rows.size())) {
        throw qv::fb::Error(QStringLiteral("Campo ou registro inexistente: %1").arg(field));
    }
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(index)];
}

TClientDataSet TDBFuncoes::cloneDataSet(qv::fb::DataSet& prDataSet) const
{
    TClientDataSet copy;
    copy.fields = prDataSet.columns();
    for (prDataSet.first(); !prDataSet.eof(); prDataSet.next()) {
        qv::fb::Row row;
        row.reserve(copy.fields.size());
        for (const qv::fb::Column& field : copy.fields) row.push_back(prDataSet.fieldByName(field.name));
        copy.rows.push_back(std::move(row));
    }
    return copy;
}

QString TDBFuncoes::preparaNomeDataSet(const QString& prNome)
{
    return TFuncoesHelpers::tiraEspaco(
        TFuncoesHelpers::tiraAcento(TFuncoesHelpers::tiraVirgula(TFuncoesHelpers::tiraPonto(prNome))));
}
