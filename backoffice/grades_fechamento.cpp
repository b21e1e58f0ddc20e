#include "backoffice/grades_fechamento.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace qv::fechamento {

namespace {

QTableWidgetItem* celula(const QString& texto, bool numero)
{
    auto* item = new QTableWidgetItem(texto);
    if (numero) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

QTableWidget* grade(QWidget* pai, const QString& nome, const QStringList& colunas)
{
    auto* g = new QTableWidget(0, static_cast<int>(colunas.size()), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(colunas);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < colunas.size(); ++i) g->horizontalHeader()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    return g;
}

void preencher(QTableWidget* g, const std::vector<LinhaGrade>& linhas)
{
    g->setRowCount(static_cast<int>(linhas.size()));
    for (int r = 0; r < static_cast<int>(linhas.size()); ++r) {
        for (int c = 0; c < static_cast<int>(linhas[r].size()); ++c) g->setItem(r, c, celula(linhas[r][c].first, linhas[r][c].second));
    }
}

QLabel* rotuloValor(QWidget* pai, const QString& nome)
{
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return l;
}

}  // namespace qv::fechamento
