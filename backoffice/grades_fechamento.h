#pragma once
// Widgets the cash closing screens share: read-only grids filled from rows of texts and the
// bold right-aligned amount labels.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QLabel;
class QTableWidget;
class QWidget;

namespace qv::fechamento {

// A row's cells: text and whether it is a number (right-aligned).
using LinhaGrade = std::vector<std::pair<QString, bool>>;

QTableWidget* grade(QWidget* pai, const QString& nome, const QStringList& colunas);
void preencher(QTableWidget* g, const std::vector<LinhaGrade>& linhas);
QLabel* rotuloValor(QWidget* pai, const QString& nome);

}  // namespace qv::fechamento
