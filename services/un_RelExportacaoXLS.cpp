/*
 * Turns result rows already in memory into two worksheets, one of parking stays and one of billing
 * grouped by month with totals. Both exports drive the same small wrapper: constructing it writes
 * the opening records, the export then fills cells row by row from a running row counter, and a
 * final call writes the end record and closes the file. The row limit is checked by the exports,
 * not by the cell methods.
 */
#include "services/un_RelExportacaoXLS.h"

#include "services/un_XLSExport.h"

#include <QStringList>
#include <QVariant>

namespace {

using qv::TXLSWriter;

constexpr quint16 kColunas = 9;

// The writer with the opening records; the caller writes the cells and finish() the rest.
class Planilha {
public:
    explicit Planilha(const QString& arquivo) : m_xls(arquivo)
    {
        m_xls.maxCols = kColunas;
        m_xls.WriteBOF();
        m_xls.WriteCodePage();
        m_xls.WriteDimension();
    }
    // Callers test this before writing, because the cell methods narrow the row to 16 bits: row
    // 65536 would wrap to 0 and land on the top row.
    static bool cabe(int linha) { return linha >= 0 && linha <= TXLSWriter::maxRows; }
    void campo(int linha, int coluna, const QVariant& valor)
    {
        m_xls.WriteField(static_cast<quint16>(linha), static_cast<quint16>(coluna), valor);
    }
    void texto(int linha, int coluna, const QString& valor)
    {
        m_xls.CellStr(static_cast<quint16>(linha), static_cast<quint16>(coluna), valor);
    }
    void valor(int linha, int coluna, qv::Currency v)
    {
        m_xls.CellCurrency(static_cast<quint16>(linha), static_cast<quint16>(coluna), v);
    }
    void rotulos(int linha, const QStringList& textos)
    {
        for (int c = 0; c < textos.size(); ++c) texto(linha, c, textos[c]);
    }
    // Has to be the last call, since no cell may follow the end record. An exception thrown
    // earlier skips it.
    void concluir()
    {
        m_xls.WriteEOF();
        m_xls.close();
    }

private:
    TXLSWriter m_xls;
};

// A stay without exit yields an invalid QVariant instead of a made-up date.
QVariant dataHora(const std::optional<QDateTime>& v) { return v ? QVariant(*v) : QVariant(); }

}  // namespace

void exportarAcessosXLS(const QString& arquivo, const std::vector<TLinhaAcesso>& linhas)
{
    Planilha xls(arquivo);
    xls.rotulos(0, {QStringLiteral("Produto/Serviço"), QStringLiteral("Credenciado"), QStringLiteral("Placa/Cartão"),
                    QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Val. PÓS"), QStringLiteral("Val. Avulso"),
                    QStringLiteral("Total")});
    int linha = 1;
    for (const TLinhaAcesso& l : linhas) {
        // Rows beyond the limit are dropped without an error, and the sheet is still concluded.
        if (!Planilha::cabe(linha)) break;
        xls.campo(linha, 0, l.nmProduto);
        xls.campo(linha, 1, l.nmEntidade);
        xls.campo(linha, 2, l.dePlaca);
        xls.campo(linha, 3, QVariant(l.dhEntrada));
        xls.campo(linha, 4, dataHora(l.dhSaida));
        xls.campo(linha, 5, QVariant::fromValue(l.vlCp));
        xls.campo(linha, 6, QVariant::fromValue(l.vlAvulso));
        xls.campo(linha, 7, QVariant::fromValue(l.vlTotal));
        ++linha;
    }
    xls.concluir();
}

void exportarFaturamentoMesXLS(const QString& arquivo, const std::vector<TLinhaFaturamentoMes>& linhas)
{
    Planilha xls(arquivo);
    int linha = 1;
    std::size_t i = 0;
    while (i < linhas.size() && Planilha::cabe(linha)) {
        const QDate mes = linhas[i].dtFaturamento;
        xls.texto(linha, 0, QStringLiteral("Mês"));
        xls.campo(linha, 1, mes);
        if (Planilha::cabe(linha + 1))
            xls.rotulos(linha + 1, {QStringLiteral("Descrição"), QStringLiteral("Qtde"), QStringLiteral("PÓS"),
                                    QStringLiteral("Avulso"), QStringLiteral("Total")});
        linha += 2;
        std::int64_t qtde = 0;
        qv::Currency cp, avulso, total;
        // Shares `i` with the outer loop and stops at the first row of another month, so the input
        // must come ordered by month; a month that reappeared later would get a second block.
        for (; i < linhas.size() && linhas[i].dtFaturamento == mes && Planilha::cabe(linha); ++i, ++linha) {
            const TLinhaFaturamentoMes& l = linhas[i];
            xls.campo(linha, 0, l.nmProduto);
            xls.campo(linha, 1, QVariant::fromValue(l.vlQtde));
            xls.campo(linha, 2, QVariant::fromValue(l.vlCp));
            xls.campo(linha, 3, QVariant::fromValue(l.vlAvulso));
            xls.campo(linha, 4, QVariant::fromValue(l.vlTotal()));
            qtde += l.vlQtde.whole();
            cp += l.vlCp;
            avulso += l.vlAvulso;
            total += l.vlTotal();
        }
        // A month that reaches the row limit ends the sheet without its "Total" row.
        if (!Planilha::cabe(linha)) break;
        xls.texto(linha, 0, QStringLiteral("Total"));
        xls.texto(linha, 1, QString::number(qtde));
        xls.valor(linha, 2, cp);
        xls.valor(linha, 3, avulso);
        xls.valor(linha, 4, total);
        // With two products, a heading in row 1 puts labels in 2, products in 3 and 4, the total
        // in 5 and the next heading in 7.
        linha += 2;
    }
    xls.concluir();
}
