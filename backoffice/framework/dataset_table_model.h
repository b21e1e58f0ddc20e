#pragma once
// The one read-only table model of the programs' grids and lists: the rows of a qv::fb::DataSet
// (or of another source of rows), one column per chosen field (or per field of the result),
// texts as the source shows them and check boxes for flag columns. A list may lead with an
// empty row (no choice) and answer each row's key as its user data; a source read as the grid
// scrolls is read further when the view asks for more.

#include "platform/fb/dataset.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;

// Rows a grid or list shows: named fields, each cell's value and its text as shown.
class TFonteLinhas {
public:
    virtual ~TFonteLinhas() = default;
    virtual int linhas() const = 0;
    // Field names in order; none while there is nothing to show.
    virtual QStringList campos() const = 0;
    virtual int campo(const QString& nome) const = 0;  // case-insensitive; -1 when missing
    virtual const qv::fb::Value& valor(int linha, int campo) const = 0;
    virtual QString texto(int linha, int campo) const = 0;
    // A source read as its grid scrolls: lerMais reads the next rows aside and answers how
    // many, incluirLidas makes them rows, so that the model announces them in between.
    virtual bool temMais() const { return false; }
    virtual int lerMais() { return 0; }
    virtual void incluirLidas() {}
};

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
    // The same, the model keeping the dataset for as long as it shows it (a list's choices, read
    // anew at each refill, shown by a list that may outlive its owner's other members).
    void setDataSet(std::shared_ptr<const qv::fb::DataSet> dataSet, std::vector<Coluna> colunas = {});
    // Any other source, kept by the model.
    void setFonte(std::shared_ptr<TFonteLinhas> fonte, std::vector<Coluna> colunas = {});
    // Call after the source was opened, closed or changed.
    void atualizar();
    // A first row with nothing in it, before the source's rows (a list that may choose none).
    void setLinhaVazia(bool vazia);
    // Qt::UserRole answers this field of the row (a whole number as one, anything else as text).
    void setCampoChave(const QString& campo) { m_campoChave = campo; }
    // Every cell of a row is painted on the colour held in this field (an integer colour
    // value, blue-green-red from the high byte down, as the stored priorities are).
    void setCampoCorFundo(const QString& campo) { m_campoCor = campo; }
    // The text colour of a row (a QColor), or an invalid value for the normal colour.
    void setCorTexto(std::function<QVariant(int linha)> cor) { m_corTexto = std::move(cor); }
    const qv::fb::DataSet* dataSet() const { return m_dataSet; }
    const std::vector<Coluna>& colunas() const { return m_efetivas; }
    // The source's row shown at `linha`; -1 for the empty row or none.
    int linhaDaFonte(int linha) const;
    // The length in characters of the longest text of a column (a list's width), read from the
    // source without drawing anything.
    int maiorTexto(int coluna) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Only every row at once, dropping the source (a list's clear()); never with an empty row.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    int deslocamento() const { return m_linhaVazia ? 1 : 0; }

    const qv::fb::DataSet* m_dataSet = nullptr;
    std::shared_ptr<TFonteLinhas> m_fonte;
    std::vector<Coluna> m_desenhadas;
    std::vector<Coluna> m_efetivas;
    std::vector<int> m_indices;
    bool m_linhaVazia = false;
    bool m_lendo = false;  // in fetchMore: what the views do meanwhile reads no further
    QString m_campoChave;
    QString m_campoCor;
    std::function<QVariant(int)> m_corTexto;
};

// A drop-down list over `modelo` (its model) that never measures the rows one by one: as wide
// as the longest text in characters, rows of one height. Called again after each refill.
void ajustarLista(QComboBox& lista, const TDataSetTableModel& modelo);
