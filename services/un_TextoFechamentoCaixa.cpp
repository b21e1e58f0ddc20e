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
// followed by `aposPeca`; the rest comes back as it is.
QString fatiarResto(const QString& descricao, int largura, const QString& aposPeca, QString& out)
{
    QString peca;
    for (const QChar c : descricao) {
        peca += c;
        if (peca.size() == largura) {
            out += escaparDado(peca) + aposPeca;
            peca.clear();
        }
    }
    return peca;
}

// The same with the rest padded to `largura` (empty when blank).
QString fatiar(const QString& descricao, int largura, const QString& aposPeca, QString& out)
{
    const QString peca = fatiarResto(descricao, largura, aposPeca, out);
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

// The general register's account line: the rest trimmed, then padded as if it were not, so
// the line keeps 47 columns whatever the printer's width.
QString linhaValorGeral(const QString& descricao, Currency valor)
{
    QString out;
    const QString peca = fatiarResto(descricao, 35, {}, out);
    return out + QStringLiteral("</ae>") + escaparDado(peca.trimmed()) + pad(35, peca) + QStringLiteral("R$ ") + alinhado(9, valor)
           + kFim;
}

QString faturamento(const TFigurasFechamento& f, int n, const QString& fimTipo)
{
    QString out = titulo(QStringLiteral("REL. FATURAMENTO"), n);
    Currency acumulado;
    const auto& rows = f.faturamento;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (i == 0 || rows[i - 1].tipo != r.tipo) {
            out += linhaSeparadora(n) + QStringLiteral("</ce>TIPO: ") + escaparDado(r.tipo) + fimTipo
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

QString cabecalhoEmpresa(const TEmpresaRecibo& empresa, const QString& titulo, bool previa, int n)
{
    return QStringLiteral("</zera></lf></ce>") + escaparDado(empresa.nmEmpresa) + kFim + QStringLiteral("</ce>CNPJ: ")
           + escaparDado(empresa.nuCnpj) + kFim + linhaSeparadora(n) + QStringLiteral("</ce>") + titulo
           + (previa ? QStringLiteral(" (PREVIA)") : QString()) + kFim + linhaSeparadora(n);
}

QString linhaRotulo(const QString& rotulo, const QString& texto)
{
    return QStringLiteral("</ae>") + rotulo + escaparDado(texto) + kFim;
}

QString descValor() { return QStringLiteral("DESC.") + espacos(30) + QStringLiteral("VALOR"); }

QString totalLinha(const QString& rotulo, Currency valor)
{
    const QString m = formatarValor(valor);
    return QStringLiteral("</ad>") + rotulo + pad(10, m) + m + kFim;
}

// Payment methods, billing with its totals, payers, notes and the footer: the end that both
// closing texts share.
QString rodapeComum(const TFigurasFechamento& f, int n, const QString& fimTipo)
{
    QString out = titulo(QStringLiteral("REL. FORMA PGTO"), n) + cabecalhoColunas(descValor(), n);
    Currency somaFormas;
    for (const auto& forma : f.formasPgto) {
        out += linhaValor(forma.deFormaPgto, forma.vlTotal, n);
        somaFormas += forma.vlTotal;
    }
    const QString r9 = alinhado(9, somaFormas);
    out += kTraco + QStringLiteral("</ad>Total: R$") + pad(10, r9) + r9 + kFim;

    out += faturamento(f, n, fimTipo);
    out += linhaSeparadora(n) + totalLinha(QStringLiteral("POS: R$"), f.totalPos)
           + totalLinha(QStringLiteral("Avulso: R$"), f.totalAvulso) + kTraco
           + totalLinha(QStringLiteral("Total: R$"), f.totalFaturamento());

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

QString emissao(const QDateTime& quando) { return quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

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
    QString out = cabecalhoEmpresa(c.empresa, QStringLiteral("FECHAMENTO DE CAIXA"), c.fechamento.isEmpty(), n);
    out += linhaRotulo(QStringLiteral("   Emissao: "), emissao(c.emissao)) + linhaRotulo(QStringLiteral("  Operador: "), c.operador)
           + linhaRotulo(QStringLiteral("  Abertura: "), c.abertura) + linhaRotulo(QStringLiteral("Fechamento: "), c.fechamento)
           + linhaSeparadora(n);

    out += QStringLiteral("</ce>REL. FINANCEIRO") + kFim + cabecalhoColunas(descValor(), n);
    for (const auto& conta : f.contas.contas) out += linhaValor(conta.descPlConta, conta.valorPlConta, n);
    const QString abertura = formatarValor(f.vlAbertura);
    const QString receitas = formatarValor(f.contas.receitas);
    out += linhaSeparadora(n) + QStringLiteral("</ad>Fundo de caixa: R$") + pad(5, abertura) + abertura + espacos(n - 48)
           + QStringLiteral("Receita: R$") + pad(10, receitas) + receitas + kFim
           + totalLinha(QStringLiteral("Despesa: R$"), f.contas.despesas) + kTraco + totalLinha(QStringLiteral("Total: R$"), f.total());
    return out + rodapeComum(f, n, QStringLiteral("\n"));
}

QString textoFechamentoCaixaGeral(const TCabecalhoFechamento& c, const std::vector<TCaixaOperadorResumo>& caixas,
                                  const TFigurasFechamento& f, int n)
{
    const QString curta = QStringLiteral("dd/MM/yy hh:mm");
    // An open register shows the zero date as its closing time.
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    QString out = cabecalhoEmpresa(c.empresa, QStringLiteral("FECHAMENTO DE CAIXA GERAL"), c.fechamento.isEmpty(), n);
    out += linhaRotulo(QStringLiteral("   Emissao: "), emissao(c.emissao)) + linhaRotulo(QStringLiteral("  Abertura: "), c.abertura)
           + linhaRotulo(QStringLiteral("Fechamento: "), c.fechamento) + linhaSeparadora(n);

    out += QStringLiteral("</ce>CAIXA POR OPERADOR") + kFim + linhaSeparadora(n);
    for (const auto& caixa : caixas) {
        out += linhaRotulo({}, caixa.operador) + QStringLiteral("</ae> * ") + caixa.abertura.toString(curta) + QStringLiteral(" - ")
               + caixa.fechamento.value_or(zero).toString(curta) + kFim;
    }

    out += titulo(QStringLiteral("REL. FINANCEIRO"), n) + cabecalhoColunas(descValor(), n);
    for (const auto& conta : f.contas.contas) out += linhaValorGeral(conta.descPlConta, conta.valorPlConta);
    out += linhaSeparadora(n) + totalLinha(QStringLiteral("Receita: R$"), f.contas.receitas)
           + totalLinha(QStringLiteral("Despesa: R$"), f.contas.despesas) + kTraco + totalLinha(QStringLiteral("Total: R$"), f.total());
    return out + rodapeComum(f, n, kFim);
}
