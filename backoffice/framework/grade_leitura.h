#pragma once
// The programs' read-only grids: whole rows chosen one at a time, no row numbers, the last
// column stretched to the grid's width.

#include <QString>

class QTableView;
class QWidget;

QTableView* novaGradeLeitura(const QString& nome, QWidget* pai);
