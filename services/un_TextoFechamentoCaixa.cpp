#include "services/un_TextoFechamentoCaixa.h"

#include "platform/escpos/tags.h"

namespace {

using qv::Currency;
using qv::escpos::escaparDado;

const QString kFim = QStringLiteral("</lf>");
const QString kTraco = QStringLiteral("</ad>----------</lf>");

QString espacos(int n) { return QString(std::max(n, 0), u' '); }
// Spaces that bring `s` to `k` characters.
QString pad(int k, const QString& s) { return espacos(k - static_cast<int>(s.size())); }
QString alinhado(int k, Currency v)
{
    const QString m = formatarValor(v);
    return pad(k, m) + m;
}

QString cabecalhoColunas(const QString& colunas, int n)
{
    return linhaSeparadora(n) + QStringLiteral("</ae>") + colunas + kFim + linhaSeparadora(n);
}

QString titulo(const QString& texto, int n) { return linhaSeparadora(n) + QStringLiteral("</ce>") + texto + kFim; }

// A description cut into pieces of `largura`: the complete pieces go out as they are, each
// followed by `aposPeca`; the rest comes back padded to `largura` (empty when blank).
QString fatiar(const QString& descricao, int largura, const QString& aposPeca, QString& out)
{
    QString peca;
    for (const QChar c : descricao) {
        peca += c;
        if (peca.size() == largura) {
            out += escaparDado(peca) + aposPeca;
            peca.clear();
        }
    }
    if (peca.trimmed().isEmpty()) return {};
    return escaparDado(peca) + pad(largura, peca);
}

QString linhaValor(const QString& descricao, Currency valor, int n)
{
    QString out;
    const QString r9 = alinhado(9, valor);
    const QString peca = fatiar(descricao, 35, {}, out);
    return out + QStringLiteral("</ae>") + peca + espacos(n - 39 - static_cast<int>(r9.size())) + QStringLiteral("R$ ") + r9
           + kFim;
}

QString faturamento(const TFigurasFechamento& f, int n)
{
    QString out = titulo(QStringLiteral("REL. FATURAMENTO"), n);
    Currency acumulado;
    const auto& rows = f.faturamento;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (i == 0 || rows[i - 1].tipo != r.tipo) {
            out += linhaSeparadora(n) + QStringLiteral("</ce>TIPO: ") + escaparDado(r.tipo) + QStringLiteral("\n")
                   + cabecalhoColunas(QStringLiteral("DESC.") + espacos(25) + QStringLiteral("QTDE. VALOR"), n);
        }
        const QString peca = fatiar(r.deTabelaPreco, 29, kFim, out);
        const QString q = formatarQuantidade(r.vlQtde);
        out += QStringLiteral("</ae>") + peca + QStringLiteral(" ") + q + pad(6, q) + QStringLiteral("R$ ") + alinhado(8, r.vlTotal)
               + kFim;
        acumulado += r.vlTotal;
        if (i + 1 == rows.size() || rows[i + 1].tipo != r.tipo) {
            const QString m = formatarValor(acumulado);
            out += linhaSeparadora(n) + QStringLiteral("</ad>Subtotal: R$") + pad(10, m) + m + kFim;
        }
    }
    return out;
}

QString anotacoes(const TFigurasFechamento& f)
{
    if (f.anotacoes.empty()) return QStringLiteral("SEM ANOTACOES") + kFim;
    QString out;
    for (const auto& a : f.anotacoes) {
        const QString prefixo = a.dhObservacao.toString(QStringLiteral("hh:mm")) + QStringLiteral(" - ");
        const QString& texto = a.txObservacao;
        if (texto.size() < 39) {
            out += QStringLiteral("</ae>") + escaparDado(prefixo) + escaparDado(texto) + kFim;
            continue;
        }
        for (qsizetype i = 0; i + 39 <= texto.size(); i += 39) {
            const QString peca = texto.mid(i, 39);
            if (i == 0) out += QStringLiteral("</ae>") + escaparDado(prefixo) + escaparDado(peca) + kFim;
            else out += QStringLiteral("</ae>") + espacos(9) + escaparDado(peca.trimmed());
        }
        out += QStringLiteral("</ae>") + espacos(9) + escaparDado(texto.mid(texto.size() - texto.size() % 39).trimmed()) + kFim;
    }
    return out;
}

}  // namespace

QString formatarValor(Currency valor) { return QString::fromStdString(valor.toString(2, ',')); }

QString formatarQuantidade(Currency quantidade)
{
    QString s = QString::fromStdString(quantidade.toString(4, ','));
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u',')) s.chop(1);
    return s;
}

QString textoFechamentoCaixa(const TCabecalhoFechamento& c, const TFigurasFechamento& f, int n)
{
    const QString descValor = QStringLiteral("DESC.") + espacos(30) + QStringLiteral("VALOR");
    QString out = QStringLiteral("</zera></lf></ce>") + escaparDado(c.empresa.nmEmpresa) + kFim + QStringLiteral("</ce>CNPJ: ")
                  + escaparDado(c.empresa.nuCnpj) + kFim + linhaSeparadora(n);
    out += QStringLiteral("</ce>FECHAMENTO DE CAIXA") + (c.fechamento.isEmpty() ? QStringLiteral(" (PREVIA)") : QString()) + kFim
           + linhaSeparadora(n);
    out += QStringLiteral("</ae>   Emissao: ") + c.emissao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + kFim
           + QStringLiteral("</ae>  Operador: ") + escaparDado(c.operador) + kFim + QStringLiteral("</ae>  Abertura: ")
           + escaparDado(c.abertura) + kFim + QStringLiteral("</ae>Fechamento: ") + escaparDado(c.fechamento) + kFim
           + linhaSeparadora(n);

    out += QStringLiteral("</ce>REL. FINANCEIRO") + kFim + cabecalhoColunas(descValor, n);
    for (const auto& conta : f.contas.contas) out += linhaValor(conta.descPlConta, conta.valorPlConta, n);
    const QString abertura = formatarValor(f.vlAbertura);
    const QString receitas = formatarValor(f.contas.receitas);
    const QString despesas = formatarValor(f.contas.despesas);
    const QString total = formatarValor(f.total());
    out += linhaSeparadora(n) + QStringLiteral("</ad>Fundo de caixa: R$") + pad(5, abertura) + abertura + espacos(n - 48)
           + QStringLiteral("Receita: R$") + pad(10, receitas) + receitas + kFim + QStringLiteral("</ad>Despesa: R$")
           + pad(10, despesas) + despesas + kFim + kTraco + QStringLiteral("</ad>Total: R$") + pad(10, total) + total + kFim;

    out += titulo(QStringLiteral("REL. FORMA PGTO"), n) + cabecalhoColunas(descValor, n);
    Currency somaFormas;
    for (const auto& forma : f.formasPgto) {
        out += linhaValor(forma.deFormaPgto, forma.vlTotal, n);
        somaFormas += forma.vlTotal;
    }
    const QString r9 = alinhado(9, somaFormas);
    out += kTraco + QStringLiteral("</ad>Total: R$") + pad(10, r9) + r9 + kFim;

    out += faturamento(f, n);
    const QString pos = formatarValor(f.totalPos);
    const QString avulso = formatarValor(f.totalAvulso);
    const QString totalFat = formatarValor(f.totalFaturamento());
    out += linhaSeparadora(n) + QStringLiteral("</ad>POS: R$") + pad(10, pos) + pos + kFim + QStringLiteral("</ad>Avulso: R$")
           + pad(10, avulso) + avulso + kFim + kTraco + QStringLiteral("</ad>Total: R$") + pad(10, totalFat) + totalFat + kFim;

    out += titulo(QStringLiteral("PAGANTES"), n)
           + cabecalhoColunas(QStringLiteral("DESC.") + espacos(25) + QStringLiteral("QTDE.       VALOR"), n);
    for (const auto& p : f.pagantes) {
        const QString nome = p.nmPessoa.left(29);
        const QString q = formatarQuantidade(p.qtTotal);
        out += QStringLiteral("</ae>") + escaparDado(nome) + pad(29, nome) + QStringLiteral(" ") + pad(4, q) + q
               + QStringLiteral(" R$ ") + alinhado(9, p.vlTotal) + kFim;
    }

    out += titulo(QStringLiteral("ANOTACOES"), n) + linhaSeparadora(n) + anotacoes(f);
    out += titulo(QStringLiteral("Sistema Quadrivo"), n);
    for (int i = 0; i < 4; ++i) out += QStringLiteral("</ae> ") + kFim;
    return out + QStringLiteral("</corte_parcial>");
}
