/*
 * Runs template text through analisarTags and compares the whole command list, in order, with the
 * expected one. The first test feeds tagged text directly; the second passes data through
 * escaparDado first and sets it between real tags, so that escaping and parsing are checked as a
 * pair. The last asks codigoBarrasValido alone, without parsing. The tests share no state, and
 * each walks a table of cases with a trace that tells which one failed.
 */
#include "platform/escpos/tags.h"

#include <gtest/gtest.h>

using namespace qv::escpos;
using namespace Qt::StringLiterals;

namespace {

struct CasoAnalise {
    const char* nome;
    QString texto;
    std::vector<Comando> esperado;
};

TEST(TagsTest, TemplateTextBecomesCommandsInOrder)
{
    // Entities are decoded in one pass: "&amp;&amp;lt;" becomes "&&lt;", not "&<". "\r\n" counts
    // as one line end, so "B\r\n\nC" gives two FimLinha, the second for the blank line. What is
    // not a complete known tag stays in a single Texto with the text around it.
    const std::vector<CasoAnalise> casos = {
        {"plain text", u"abc"_s, {Texto{u"abc"_s}}},
        {"layout tags", u"</zera></lf></ce>A</ae>B</ad>C</lf></corte_parcial>"_s,
         {Zerar{}, FimLinha{}, Alinhar{Alinhamento::Centro}, Texto{u"A"_s}, Alinhar{Alinhamento::Esquerda},
          Texto{u"B"_s}, Alinhar{Alinhamento::Direita}, Texto{u"C"_s}, FimLinha{}, CorteParcial{}}},
        {"bar code options",
         u"<barra_mostrar>1</barra_mostrar><barra_largura>3</barra_largura><barra_altura>90</barra_altura>"_s,
         {BarrasMostrar{true}, BarrasLargura{3}, BarrasAltura{90}}},
        {"digits hidden", u"<barra_mostrar>0</barra_mostrar>"_s, {BarrasMostrar{false}}},
        {"ean13 and interleaved", u"<ean13>990000000123</ean13><inter>0123</inter>"_s,
         {CodigoBarras{TipoBarras::Ean13, u"990000000123"_s}, CodigoBarras{TipoBarras::Intercalado2de5, u"0123"_s}}},
        {"entities decode in text", u"A &lt;b&gt; &amp;&amp;lt;"_s, {Texto{u"A <b&gt; &&lt;"_s}}},
        {"unknown tag prints", u"<b>x</b> a < b"_s, {Texto{u"<b>x</b> a < b"_s}}},
        {"unclosed bar code prints", u"<ean13>123"_s, {Texto{u"<ean13>123"_s}}},
        {"option without number prints", u"<barra_altura>x</barra_altura>"_s, {Texto{u"<barra_altura>x</barra_altura>"_s}}},
        {"template line feeds end lines", u"TIPO: A\nB\r\n\nC"_s,
         {Texto{u"TIPO: A"_s}, FimLinha{}, Texto{u"B"_s}, FimLinha{}, FimLinha{}, Texto{u"C"_s}}},
        {"empty", QString(), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(analisarTags(c.texto), c.esperado);
    }
}

// Data of every kind that could become a command if it were taken as template text.
TEST(TagsTest, EscapedDataPrintsLiterallyWithoutControlBytes)
{
    // Each pair is the data and what must print. Control bytes, line ends and tabs vanish without
    // a blank in their place; the literal keeps its length, so the zero byte does not cut the case
    // short.
    const std::vector<std::pair<QString, QString>> casos = {
        {u"</corte_parcial>"_s, u"</corte_parcial>"_s},
        {u"ABC</lf></zera>"_s, u"ABC</lf></zera>"_s},
        {u"<ean13>123456789012</ean13>"_s, u"<ean13>123456789012</ean13>"_s},
        {u"<barra_altura>255</barra_altura>"_s, u"<barra_altura>255</barra_altura>"_s},
        {u"&lt;/ce&gt;"_s, u"&lt;/ce&gt;"_s},
        {u"A\x1bp\x00\x19\xfa"_s, u"Ap\u00fa"_s},
        {u"linha\r\nnova\ttab"_s, u"linhanovatab"_s},
        {u"CAFÉ & CIA"_s, u"CAFÉ & CIA"_s},
    };
    for (const auto& [dado, impresso] : casos) {
        SCOPED_TRACE(dado.toStdString());
        const auto comandos = analisarTags(u"</ae>"_s + escaparDado(dado) + u"</lf>"_s);
        std::vector<Comando> esperado{Alinhar{Alinhamento::Esquerda}};
        // Data that prints nothing must leave no empty Texto between the two tags.
        if (!impresso.isEmpty()) esperado.push_back(Texto{impresso});
        esperado.push_back(FimLinha{});
        EXPECT_EQ(comandos, esperado);
    }
}

TEST(TagsTest, BarCodeDigitCounts)
{
    const struct {
        TipoBarras tipo;
        const char16_t* digitos;
        bool valido;
    } casos[] = {
        {TipoBarras::Ean13, u"990000000123", true},
        {TipoBarras::Ean13, u"9900000001234", false},  // check digit is the printer's
        {TipoBarras::Ean13, u"12345678901", false},
        {TipoBarras::Ean13, u"99000000012a", false},
        {TipoBarras::Ean13, u"", false},
        {TipoBarras::Intercalado2de5, u"0123", true},
        {TipoBarras::Intercalado2de5, u"990000000123", true},
        {TipoBarras::Intercalado2de5, u"123", false},
        {TipoBarras::Intercalado2de5, u"", false},
        {TipoBarras::Intercalado2de5, u"12 4", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QString::fromUtf16(c.digitos).toStdString());
        // Ean13 takes exactly twelve digits, Intercalado2de5 a non-empty even count: "0123" passes
        // and "123" fails. "12 4" has four characters but fails on the blank.
        EXPECT_EQ(codigoBarrasValido(c.tipo, QString::fromUtf16(c.digitos)), c.valido);
    }
}

}  // namespace
