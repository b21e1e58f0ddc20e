#pragma once
// Widgets the cash closing screens share: read-only grids filled from rows of texts and the
// bold right-aligned amount labels.

#include <QString>
#include <QStringList>

#include <initializer_list>

#include <utility>
#include <vector>

class QLabel;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace qv::fechamento {

// A row's cells: text and whether it is a number (right-aligned).
using LinhaGrade = std::vector<std::pair<QString, bool>>;

QTableWidget* grade(QWidget* pai, const QString& nome, const QStringList& colunas);
void preencher(QTableWidget* g, const std::vector<LinhaGrade>& linhas);
QLabel* rotuloValor(QWidget* pai, const QString& nome);

// One captioned value of the header line: its caption, the value label's object name and
// where to keep the label.
struct CampoCabecalho {
    QString rotulo;
    QString nome;
    QLabel** valor;
};
// Lays out `pai`: the header line of captioned values, each value stretched, over the
// screen's pages ("pgcDados"), which it answers.
QTabWidget* cabecalhoComPaginas(QWidget* pai, std::initializer_list<CampoCabecalho> campos);

}  // namespace qv::fechamento
