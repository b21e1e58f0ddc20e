/*
 * Creates a table view that belongs to the given parent widget and is found by its object name;
 * the caller still has to set a model.
 */
#include "backoffice/framework/grade_leitura.h"

#include <QHeaderView>
#include <QTableView>

QTableView* novaGradeLeitura(const QString& nome, QWidget* pai)
{
    auto* grade = new QTableView(pai);
    grade->setObjectName(nome);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}
