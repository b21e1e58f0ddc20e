#pragma once
// Pieces of layout shared by the administration reports: the period line of the page header
// and a table of columns, each with its title, field and format.

#include "platform/report/report.h"

#include <QString>

#include <span>
#include <utility>

namespace qv::adm {

struct TColunaRelatorio {
    TColunaRelatorio(double x, double largura, QString titulo, QString campo, QString formato = {},
                     bool direita = false)
        : x(x), largura(largura), titulo(std::move(titulo)), campo(std::move(campo)), formato(std::move(formato)),
          direita(direita)
    {
    }

    double x;  // mm
    double largura;
    QString titulo;
    QString campo;
    QString formato;  // of the field and of its sum
    bool direita;     // numbers: right-aligned
};

// "Período: <start> a <end>", from the report's period variables.
qv::report::Expr textoPeriodo();
// The page header as one line of text.
void cabecalhoPagina(qv::report::Report& r, const qv::report::Expr& texto);
// The titles in bold in the section's column header and the fields in its detail.
void colunasRelatorio(qv::report::Section& s, std::span<const TColunaRelatorio> colunas);
// The section's footer: a rule to the end of the last column, "Total:" under the first
// column and the sum of every other one.
void rodapeTotais(qv::report::Section& s, std::span<const TColunaRelatorio> colunas);

}  // namespace qv::adm
