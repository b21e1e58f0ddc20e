#pragma once
// The one read-only table model of the programs' grids: the rows of a qv::fb::DataSet, one
// column per chosen field (or per field of the result), texts as the dataset shows them and
// check boxes for flag columns.

#include "platform/fb/dataset.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

class TDataSetTableModel : public QAbstractTableModel {
public:
    struct Coluna {
        QString campo;
        QString titulo;
        qv::fb::Value valorMarcado;  // not null: a check box, ticked when the field matches it
    };

    explicit TDataSetTableModel(QObject* parent = nullptr);

    // The dataset must outlive the model or be replaced before it goes. Without columns,
    // one per field of the result, titled by its name.
    void setDataSet(const qv::fb::DataSet* dataSet, std::vector<Coluna> colunas = {});
    // Call after the dataset was opened, closed or changed.
    void atualizar();
    // Every cell of a row is painted on the colour held in this field (an integer colour
    // value, blue-green-red from the high byte down, as the stored priorities are).
    void setCampoCorFundo(const QString& campo) { m_campoCor = campo; }
    // The text colour of a row (a QColor), or an invalid value for the normal colour.
    void setCorTexto(std::function<QVariant(int linha)> cor) { m_corTexto = std::move(cor); }
    const qv::fb::DataSet* dataSet() const { return m_dataSet; }
    const std::vector<Coluna>& colunas() const { return m_efetivas; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const qv::fb::DataSet* m_dataSet = nullptr;
    std::vector<Coluna> m_desenhadas;
    std::vector<Coluna> m_efetivas;
    std::vector<int> m_indices;
    QString m_campoCor;
    std::function<QVariant(int)> m_corTexto;
};
