/*
 * Builds and fills the widgets of the cash closing screens. A screen lays out its header and tabs
 * with cabecalhoComPaginas, adds pages with pagina, and has paginaContas or paginaFaturamento fill
 * them; these return plain structs of pointers to widgets that the page owns. The mostrar
 * functions later write a TFigurasFechamento into those structs, so the page must be built first
 * and still exist. The last two functions put together the heads of the printed text and of the
 * page report.
 */
#include "backoffice/cash/grades_fechamento.h"

#include "core/un_dbfuncoesFIB.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::fechamento {

namespace {

// The item is created without an owner; preencher hands it to the table, which then deletes it.
QTableWidgetItem* celula(const QString& texto, bool numero)
{
    auto* item = new QTableWidgetItem(texto);
    if (numero) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

// The grid starts without rows; preencher sets them. Column 0 takes the spare width and the others
// fit their contents. Column 0 is addressed without a check, so colunas needs at least one
// caption.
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
    // Setting the count drops surplus rows from an earlier fill, and setItem replaces the cells
    // that remain. Cells a row does not supply keep their earlier content, so each row should have
    // as many cells as the grid has columns.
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

// Each field takes two grid columns, the caption and then its value: the first field uses 0 and 1,
// the second 2 and 3. The value label is stored through c.valor during the call, so that pointer
// must be valid here. pai must not have a layout yet, as this one is installed on it.
QTabWidget* cabecalhoComPaginas(QWidget* pai, std::initializer_list<CampoCabecalho> campos)
{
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
        coluna += 2;
    }
    layout->addLayout(cabecalho);

    auto* paginas = new QTabWidget(pai);
    paginas->setObjectName(QStringLiteral("pgcDados"));
    // Stretch 1 gives the pages the height the header line does not need.
    layout->addWidget(paginas, 1);
    return paginas;
}

QWidget* pagina(QTabWidget* paginas, const QString& nome, const QString& titulo)
{
    auto* w = new QWidget(paginas);
    w->setObjectName(nome);
    paginas->addTab(w, titulo);
    return w;
}

// The account grid spans both rows of the left column, and the payment methods sit above the
// totals on the right, with widths shared 3 to 2. Without comSaldoInicial the saldoInicial pointer
// stays null, and mostrar relies on that to skip it.
PaginaContas paginaContas(QWidget* pagina, bool comSaldoInicial)
{
    PaginaContas p;
    auto* layout = new QGridLayout(pagina);
    p.contas = grade(pagina, QStringLiteral("grdContas"), {QStringLiteral("Conta"), QStringLiteral("Valor")});
    p.formasPgto = grade(pagina, QStringLiteral("grdFormasPgto"), {QStringLiteral("Forma pagamento"), QStringLiteral("Valor")});
    auto* totais = new QFormLayout();
    if (comSaldoInicial) p.saldoInicial = rotuloValor(pagina, QStringLiteral("lblSaldoInicial"));
    p.receitas = rotuloValor(pagina, QStringLiteral("lblReceitas"));
    p.despesas = rotuloValor(pagina, QStringLiteral("lblDespesas"));
    p.total = rotuloValor(pagina, QStringLiteral("lblTotal"));
    if (p.saldoInicial) totais->addRow(QStringLiteral("Fundo de caixa: R$"), p.saldoInicial);
    totais->addRow(QStringLiteral("Receitas: R$"), p.receitas);
    totais->addRow(QStringLiteral("Despesas: R$"), p.despesas);
    totais->addRow(QStringLiteral("Total: R$"), p.total);
    layout->addWidget(p.contas, 0, 0, 2, 1);
    layout->addWidget(p.formasPgto, 0, 1);
    layout->addLayout(totais, 1, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    return p;
}

// Can be called again with new figures, since texts and rows are replaced. The same vector serves
// both grids, so it has to be cleared between them or the accounts would show up among the payment
// methods.
void mostrar(const PaginaContas& p, const TFigurasFechamento& figuras)
{
    if (p.saldoInicial) p.saldoInicial->setText(formatarValor(figuras.vlAbertura));
    p.receitas->setText(formatarValor(figuras.contas.receitas));
    p.despesas->setText(formatarValor(figuras.contas.despesas));
    p.total->setText(formatarValor(figuras.total()));
    std::vector<LinhaGrade> linhas;
    for (const auto& c : figuras.contas.contas) linhas.push_back({{c.descPlConta, false}, {formatarValor(c.valorPlConta), true}});
    preencher(p.contas, linhas);
    linhas.clear();
    for (const auto& f : figuras.formasPgto) linhas.push_back({{f.deFormaPgto, false}, {formatarValor(f.vlTotal), true}});
    preencher(p.formasPgto, linhas);
}

// The payers span both rows at the right, beside the billing grid and its totals. The caller
// supplies the billing columns and must fill that grid itself, as mostrarTotais does not touch it.
PaginaFaturamento paginaFaturamento(QWidget* pagina, const QStringList& colunasFaturamento)
{
    PaginaFaturamento p;
    auto* layout = new QGridLayout(pagina);
    p.faturamento = grade(pagina, QStringLiteral("grdFaturamento"), colunasFaturamento);
    p.pagantes = grade(pagina, QStringLiteral("grdPagantes"), {QStringLiteral("Pagante"), QStringLiteral("Qtde"), QStringLiteral("Valor")});
    auto* totais = new QFormLayout();
    p.totalPos = rotuloValor(pagina, QStringLiteral("lblTotalPos"));
    p.totalAvulso = rotuloValor(pagina, QStringLiteral("lblTotalAvulso"));
    p.total = rotuloValor(pagina, QStringLiteral("lblTotalFaturamento"));
    totais->addRow(QStringLiteral("Total PÓS: R$"), p.totalPos);
    totais->addRow(QStringLiteral("Total avulso: R$"), p.totalAvulso);
    totais->addRow(QStringLiteral("Total: R$"), p.total);
    layout->addWidget(p.faturamento, 0, 0);
    layout->addLayout(totais, 1, 0);
    layout->addWidget(p.pagantes, 0, 1, 2, 1);
    return p;
}

void mostrarTotais(const PaginaFaturamento& p, const TFigurasFechamento& figuras)
{
    p.totalPos->setText(formatarValor(figuras.totalPos));
    p.totalAvulso->setText(formatarValor(figuras.totalAvulso));
    p.total->setText(formatarValor(figuras.totalFaturamento()));
    std::vector<LinhaGrade> linhas;
    for (const auto& pg : figuras.pagantes) {
        linhas.push_back({{pg.nmPessoa, false}, {formatarQuantidade(pg.qtTotal), true}, {formatarValor(pg.vlTotal), true}});
    }
    preencher(p.pagantes, linhas);
}

// The opening and closing times are copied from the labels, so the print carries the same text as
// the screen; the labels must be filled before the call. The issue time is the server's at this
// moment.
TCabecalhoFechamento cabecalhoTexto(const TEmpresaRecibo& empresa, TDBFuncoesFIB& db, const QLabel* abertura,
                                    const QLabel* fechamento)
{
    TCabecalhoFechamento cab;
    cab.empresa = empresa;
    cab.emissao = db.getDataHoraServidor();
    cab.abertura = abertura->text();
    cab.fechamento = fechamento->text();
    return cab;
}

TCabecalhoRelatorio cabecalhoRelatorio(const std::function<TCabecalhoRelatorio()>& doPrograma, const TEmpresaRecibo& empresa)
{
    TCabecalhoRelatorio cab;
    // An empty std::function throws when called, so it is tested first. When the program supplies
    // a head it is used whole, and the company name is not added to it.
    if (doPrograma) cab = doPrograma();
    else cab.deEmpresa = empresa.nmEmpresa;
    return cab;
}

}  // namespace qv::fechamento
