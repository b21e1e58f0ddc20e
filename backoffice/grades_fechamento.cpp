/*
 * Builds the widgets of the cash closing screens. cabecalhoComPaginas lays out the screen and
 * returns an empty tab widget for its pages; grade makes an empty table that preencher later
 * fills, cell by cell, through celula. The widgets get pai as their parent, so Qt deletes them
 * along with it.
 */
#include "backoffice/grades_fechamento.h"

#include <QHeaderView>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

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
    // The first column takes the spare width and the others fit their contents, so colunas needs
    // at least one name.
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < colunas.size(); ++i) g->horizontalHeader()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    return g;
}

void preencher(QTableWidget* g, const std::vector<LinhaGrade>& linhas)
{
    // Surplus rows of an earlier fill are dropped here, while setItem replaces the cells that
    // remain. A row shorter than the header would keep old texts in its last cells.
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

QTabWidget* cabecalhoComPaginas(QWidget* pai, std::initializer_list<CampoCabecalho> campos)
{
    // This installs the layout on pai, which must not have one yet.
    auto* layout = new QVBoxLayout(pai);
    auto* cabecalho = new QGridLayout();
    int coluna = 0;
    for (const CampoCabecalho& c : campos) {
        auto* valor = new QLabel(pai);
        valor->setObjectName(c.nome);
        *c.valor = valor;
        cabecalho->addWidget(new QLabel(c.rotulo, pai), 0, coluna);
        cabecalho->addWidget(valor, 0, coluna + 1);
        cabecalho->setColumnStretch(coluna + 1, 1);
        // A field takes two columns, caption then value: the second field sits in columns 2 and 3,
        // and column 3 stretches.
        coluna += 2;
    }
    layout->addLayout(cabecalho);

    auto* paginas = new QTabWidget(pai);
    paginas->setObjectName(QStringLiteral("pgcDados"));
    layout->addWidget(paginas, 1);
    return paginas;
}

}  // namespace qv::fechamento
