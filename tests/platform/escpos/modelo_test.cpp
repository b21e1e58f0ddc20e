#include "platform/escpos/modelo.h"

#include "tests/platform/escpos/bytes_helper.h"

#include <gtest/gtest.h>

using namespace qv::escpos;
using namespace Qt::StringLiterals;
using qv::test::hexBytes;

namespace {

const QString kAmostra =
    u"</zera></ce>Olá</lf></ae>A</ad>B</lf>"
    "<barra_mostrar>1</barra_mostrar><barra_largura>3</barra_largura><barra_altura>90</barra_altura>"
    "<ean13>990000000123</ean13><inter>0123</inter></corte_parcial>"_s;

TEST(ModeloTest, EachModelEncodesTheSameTextInItsDialect)
{
    const struct {
        Modelo modelo;
        const char* bytes;
    } casos[] = {
        {Modelo::Epson,
         "[1b]@[1b]t[10][1b]a[01]Ol[e1]\n[1b]a[00]A[1b]a[02]B\n[1d]H[02][1d]w[03][1d]h[5a]"
         "[1d]k[43][0c]990000000123[1d]k[46][04]0123[1d]V[01]"},
        {Modelo::Elgin,
         "[1b]@[1b]t[10][1b]a[01]Ol[e1]\n[1b]a[00]A[1b]a[02]B\n[1d]H[02][1d]w[03][1d]h[5a]"
         "[1d]k[43][0c]990000000123[1d]k[46][04]0123[1d]V[01]"},
        {Modelo::Bematech,
         "[1b]@[1b]a[01]Ol[e1]\n[1b]a[00]A[1b]a[02]B\n[1d]H[02][1d]w[03][1d]h[5a]"
         "[1d]k[43][0c]990000000123[1d]k[46][04]0123[1b]m"},
        {Modelo::Diebold,
         "[1b]@[1b]a[01]Ol[e1]\n[1b]a[00]A[1b]a[02]B\n[1d]H[02][1d]w[03][1d]h[5a]"
         "[1d]k[43][0c]990000000123[1d]k[46][04]0123[1d]V[01]"},
        {Modelo::Daruma,
         "[1b]@[1b]j[01]Ol[e1]\n[1b]j[00]A[1b]j[02]B\n"
         "[1b]b[01][03][5a][01]990000000123[00][1b]b[04][03][5a][01]0123[00][1b]m"},
        // Plain text: aligned with blanks in 10 columns; bar codes as their digits.
        {Modelo::Texto, "   Ol[e1]\r\n        AB\r\n990000000123\r\n      0123\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.modelo));
        EXPECT_EQ(codificar(analisarTags(kAmostra), c.modelo, 10), hexBytes(c.bytes));
    }
}

TEST(ModeloTest, BarCodeWithWrongDigitCountPrintsTheDigits)
{
    const QString texto = u"</ce><ean13>0000000123</ean13><inter>123</inter><ean13>9900000001234</ean13>"_s;
    EXPECT_EQ(codificar(analisarTags(texto), Modelo::Epson, 48),
              hexBytes("[1b]a[01]0000000123\n123\n9900000001234\n"));
    EXPECT_EQ(codificar(analisarTags(texto), Modelo::Daruma, 48),
              hexBytes("[1b]j[01]0000000123\n123\n9900000001234\n"));
}

TEST(ModeloTest, TextGoesInWindows1252WithoutControlBytes)
{
    // A control byte in template text is dropped as it is from data.
    EXPECT_EQ(codificar(analisarTags(u"€ção\x1bp\x01"_s), Modelo::Epson, 48), hexBytes("[80][e7][e3]op"));
    EXPECT_EQ(codificar(analisarTags(u"Olá"_s), Modelo::Texto, 48), hexBytes("Ol[e1]"));
}

TEST(ModeloTest, DrawerPulsePerModel)
{
    const struct {
        Modelo modelo;
        const char* bytes;
    } casos[] = {
        {Modelo::Epson, "[1b]p[00][19][fa]"}, {Modelo::Elgin, "[1b]p[00][19][fa]"},
        {Modelo::Diebold, "[1b]p[00][19][fa]"}, {Modelo::Bematech, "[1b]v[8c]"},
        {Modelo::Daruma, "[1b]p"},             {Modelo::Texto, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.modelo));
        EXPECT_EQ(pulsoGaveta(c.modelo), hexBytes(c.bytes));
    }
}

TEST(ModeloTest, StatusRequestAndItsAnswer)
{
    EXPECT_EQ(pedidoStatus(Modelo::Epson), hexBytes("[10][04][04]"));
    EXPECT_EQ(pedidoStatus(Modelo::Bematech), hexBytes("[10][04][04]"));
    EXPECT_EQ(pedidoStatus(Modelo::Texto), QByteArray());
    const struct {
        const char* nome;
        const char* resposta;
        StatusPapel esperado;
    } casos[] = {
        {"nothing yet", "", StatusPapel::Incompleto},
        {"paper present", "[12]", StatusPapel::Presente},
        {"paper near its end still prints", "[1e]", StatusPapel::Presente},
        {"paper out", "[72]", StatusPapel::Ausente},
        {"one paper-end bit is enough", "[32]", StatusPapel::Ausente},
        {"bytes outside the status form are passed over", "[00][ff]A", StatusPapel::Incompleto},
        {"the last status byte decides", "[72][12]", StatusPapel::Presente},
        {"a status byte after other bytes", "[ff][72]", StatusPapel::Ausente},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(lerStatusPapel(hexBytes(c.resposta)), c.esperado);
    }
}

TEST(ModeloTest, NamesOfTheSettings)
{
    EXPECT_EQ(modeloPorNome(u"TEXTO"_s), Modelo::Texto);
    EXPECT_EQ(modeloPorNome(u"BEMATECH"_s), Modelo::Bematech);
    EXPECT_EQ(modeloPorNome(u"EPSON"_s), Modelo::Epson);
    EXPECT_EQ(modeloPorNome(u"DARUMA"_s), Modelo::Daruma);
    EXPECT_EQ(modeloPorNome(u"ELGIN"_s), Modelo::Elgin);
    EXPECT_EQ(modeloPorNome(u"DIEBOLD"_s), Modelo::Diebold);
    EXPECT_EQ(modeloPorNome(u"ZEBRA"_s), std::nullopt);
    EXPECT_EQ(modeloPorNome(u"epson"_s), std::nullopt);
}

}  // namespace
