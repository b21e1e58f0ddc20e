/*
 * Lays out the shared parts of the administration reports from a list of column descriptions. The
 * titles, the detail fields and the totals take their positions from the same list through area(),
 * which keeps them aligned. Pass the same columns to colunasRelatorio and rodapeTotais, in
 * left-to-right order.
 */
#include "manager/rel_colunas.h"

namespace qv::adm {

namespace rp = qv::report;

namespace {

rp::TextStyle estilo(const TColunaRelatorio& c, bool negrito)
{
    return {.bold = negrito, .align = c.direita ? Qt::AlignRight : Qt::AlignLeft};
}

QRectF area(const TColunaRelatorio& c, double y)
{
    // Only the vertical offset varies between bands; the text height is fixed at 5, so a band must
    // be at least y + 5 high.
    return {c.x, y, c.largura, 5};
}

}  // namespace

rp::Expr textoPeriodo()
{
    return "Período: " + rp::var(QStringLiteral("dh_periodoinicial"), QStringLiteral("dd/mm/yyyy")) + " a "
           + rp::var(QStringLiteral("dh_periodofinal"), QStringLiteral("dd/mm/yyyy"));
}

void cabecalhoPagina(rp::Report& r, const rp::Expr& texto)
{
    r.pageHeader.height = 6;
    r.pageHeader.text({0, 0, 190, 5}, texto);
}

void colunasRelatorio(rp::Section& s, std::span<const TColunaRelatorio> colunas)
{
    s.columnHeader.height = 6;
    for (const auto& c : colunas) s.columnHeader.text(area(c, 0), c.titulo, estilo(c, true));
    s.detail.height = 5;
    for (const auto& c : colunas) s.detail.text(area(c, 0), rp::field(c.campo, c.formato), estilo(c, false));
}

void rodapeTotais(rp::Section& s, std::span<const TColunaRelatorio> colunas)
{
    // front() and back() need at least one column; with none, the footer is left as it was.
    if (colunas.empty()) return;
    const auto& ultima = colunas.back();
    s.footer.height = 8;
    // The rule starts at the left edge, so its length is the last column's right edge: x 160 and
    // width 30 give 190.
    s.footer.line({0, 1, ultima.x + ultima.largura, 0});
    s.footer.text(area(colunas.front(), 2), "Total:", {.bold = true});
    // Columns after the first are all summed, so each needs a field that can be totalled. A single
    // column leaves only the "Total:" text.
    for (const auto& c : colunas.subspan(1)) s.footer.text(area(c, 2), rp::sum(c.campo, c.formato), estilo(c, true));
}

}  // namespace qv::adm
