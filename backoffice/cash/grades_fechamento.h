#pragma once
// Widgets the cash closing screens share: read-only grids filled from rows of texts, the
// bold right-aligned amount labels, the pages of accounts and of billing, and the heads of
// the printed text and of the page report.

#include "backoffice/framework/relatorios_pagina.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_TextoFechamentoCaixa.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <initializer_list>

#include <utility>
#include <vector>

class QLabel;
class TDBFuncoesFIB;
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

// A new page `nome` of `paginas`, titled `titulo`.
QWidget* pagina(QTabWidget* paginas, const QString& nome, const QString& titulo);

// Accounts at the left; payment methods over their totals at the right.
struct PaginaContas {
    QTableWidget* contas = nullptr;
    QTableWidget* formasPgto = nullptr;
    QLabel* saldoInicial = nullptr;  // only on a page that shows the opening amount
    QLabel* receitas = nullptr;
    QLabel* despesas = nullptr;
    QLabel* total = nullptr;
};
PaginaContas paginaContas(QWidget* pagina, bool comSaldoInicial);
void mostrar(const PaginaContas& p, const TFigurasFechamento& figuras);

// Billing over its totals at the left, payers at the right. The billing grid's columns and
// rows are each screen's own.
struct PaginaFaturamento {
    QTableWidget* faturamento = nullptr;
    QTableWidget* pagantes = nullptr;
    QLabel* totalPos = nullptr;
    QLabel* totalAvulso = nullptr;
    QLabel* total = nullptr;
};
PaginaFaturamento paginaFaturamento(QWidget* pagina, const QStringList& colunasFaturamento);
// The billing totals and the payers.
void mostrarTotais(const PaginaFaturamento& p, const TFigurasFechamento& figuras);

// The head of the printed text: the company, the server's time and the times as shown.
TCabecalhoFechamento cabecalhoTexto(const TEmpresaRecibo& empresa, TDBFuncoesFIB& db, const QLabel* abertura,
                                    const QLabel* fechamento);
// The head of the page report: the program's when it gives one, else the company's name.
TCabecalhoRelatorio cabecalhoRelatorio(const std::function<TCabecalhoRelatorio()>& doPrograma, const TEmpresaRecibo& empresa);

}  // namespace qv::fechamento
