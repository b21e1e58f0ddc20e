#pragma once
// The lists a registration window shows under its record: read-only grids over the record's
// named data sets, reread by name, and the fields of a grid's current row.

#include "backoffice/framework/dataset_table_model.h"

#include <QPointer>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QTableView;
class QWidget;
class TRegistroCadastro;

class TListasRegistro {
public:
    // The record must outlive the lists.
    explicit TListasRegistro(TRegistroCadastro& registro) : m_registro(registro) {}
    // The grids outlive the lists in their window's destruction: their models let go of the
    // record's data sets here, before the record goes.
    ~TListasRegistro();
    TListasRegistro(const TListasRegistro&) = delete;
    TListasRegistro& operator=(const TListasRegistro&) = delete;

    // A read-only grid `nome` over the record's data set `lista`.
    QTableView* criarGrade(const QString& nome, const QString& lista, std::vector<TDataSetTableModel::Coluna> colunas,
                           QWidget* pai);
    // Reads the list's data set again; a failure is shown to the user.
    void reabrir(const QString& lista);
    // Reads the list again and refreshes its grids.
    void recarregar(const QString& lista);
    void atualizarTodas();
    // A field of the list's current grid row; null without one.
    qv::fb::Value valorAtual(const QString& lista, const QString& campo) const;
    // The grids and the list each shows, in the order made.
    const std::vector<std::pair<QString, QTableView*>>& grades() const { return m_grades; }

private:
    TRegistroCadastro& m_registro;
    std::vector<std::pair<QString, QPointer<TDataSetTableModel>>> m_modelos;
    std::vector<std::pair<QString, QTableView*>> m_grades;
};

// A button of a list's row of buttons: Enter in the window does not press it.
QPushButton* botaoLista(const QString& nome, const QString& texto, QWidget* pai);
// A list's buttons side by side from the left.
QHBoxLayout* linhaBotoesLista(std::initializer_list<QPushButton*> botoes);
