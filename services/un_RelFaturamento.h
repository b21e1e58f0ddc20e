#pragma once
// The figures of two period reports over the cash registers and the billing: the cash
// movement statement (accounts rolled up, billing per kind, billed totals) and the billing
// summed per month and product.

#include "platform/currency/currency.h"
#include "services/un_FechamentoCaixa.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TDBFuncoesFIB;

// Both dates included; a chosen operator (SEG_USUARIO.ID) restricts every figure to its
// registers, a chosen product (FAT_PRODUTO.ID) the monthly rows.
struct TFiltroPeriodoCaixa {
    QDate inicio;
    QDate fim;
    std::optional<std::int64_t> operador;
    std::optional<std::int64_t> produto;
};

struct TDemonstrativoCaixa {
    TRollupContas contas;
    qv::Currency fundoCaixa;  // opening amounts of the registers opened in the period
    // "AVULSO", "POS", "TOLERANCIA" rows, ordered by kind then product.
    std::vector<TFaturamentoFechamento> faturamento;
    qv::Currency totalFatPos;
    qv::Currency totalFatAvulso;

    qv::Currency total() const { return contas.receitas - contas.despesas; }
    qv::Currency totalFat() const { return totalFatPos + totalFatAvulso; }
};

struct TLinhaFaturamentoMes {
    QDate dtFaturamento;  // first day of the month
    QString nmProduto;
    qv::Currency vlQtde;
    qv::Currency vlCp;
    qv::Currency vlAvulso;
    qv::Currency vlTotal() const { return vlCp + vlAvulso; }
};

class TRelFaturamento {
public:
    explicit TRelFaturamento(TDBFuncoesFIB& db);

    // Read in one read-only transaction. Database errors throw.
    TDemonstrativoCaixa demonstrativo(const TFiltroPeriodoCaixa& filtro);
    // Ordered by month, then product.
    std::vector<TLinhaFaturamentoMes> faturamentoMes(const TFiltroPeriodoCaixa& filtro);

private:
    TDBFuncoesFIB& m_db;
};
