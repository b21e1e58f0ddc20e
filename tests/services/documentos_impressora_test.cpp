// The terminal's documents, byte for byte: the tagged text, and the bytes an ESC/POS
// printer receives, from one small fixture.

#include "services/un_DocumentosImpressora.h"

#include "platform/escpos/modelo.h"
#include "tests/platform/escpos/bytes_helper.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using qv::Currency;
using qv::test::hexBytes;

namespace {

// The builders and the encoder both get this width. It does not wrap long lines: the expected
// "Permanencia: 2 hr, 24 min e 51 segs" stays on one line although it is longer than 20
// characters. The separators D and d are written out for this width, so changing it means
// rewriting both.
constexpr int kColunas = 20;

// Year and month are fixed at December 2026, so a case varies just the day and the time. dh(17, 8,
// 5, 9) prints as 17/12/2026 - 08:05:09 on tickets and as 17/12/26 07:00:00 style, with a
// two-digit year, in the patio lists.
QDateTime dh(int d, int h, int m, int s) { return QDateTime(QDate(2026, 12, d), QTime(h, m, s)); }

// Tagged text → the bytes of an Epson printer.
QByteArray epson(const QString& texto)
{
    // Two steps: the tags are parsed first, then the result is encoded for the Epson model. A byte
    // comparison therefore covers the parser and the encoder as well as the document builder, and
    // escapes such as &amp; are back to a plain & by the time bytes come out.
    return qv::escpos::codificar(qv::escpos::analisarTags(texto), qv::escpos::Modelo::Epson, kColunas);
}

// One stay seen through each document's own structure: in at 08:05:09, out at 10:30:00, which is 2
// h 24 min 51 s. The members are filled by position, so swapping two text fields in one of these
// structures would still compile and would show up here as a wrong line.
struct Fixture {
    // The & has to be escaped in the tagged text, and the Ã has to become one printer byte. Both
    // sit in the company data because that is printed at the top of the documents, so a mistake in
    // either breaks nearly all the cases.
    TEmpresaRecibo empresa{u"PARK & CIA"_s, u"12.345.678/0001-90"_s, u"RUA A, 10"_s, u"CENTRO"_s, u"SÃO PAULO"_s, u"SP"_s};
    // It holds more than any one ticket prints. The casual ticket leaves out the customer and the
    // observation, the monthly one leaves out model and colour, and the expected texts would fail
    // if one of them leaked in.
    TReciboEntrada entrada{u"123"_s, dh(17, 8, 5, 9), u"ROTATIVO CARRO"_s, u"ABC1D23"_s, {}, u"JOÃO DA SILVA"_s,
                           u"FIAT UNO"_s, u"PRATA"_s, u"990000000123"_s, u"RISCO NA PORTA"_s};
    // The ticket code is a number here, not text as in the entry, and still has to give the same
    // twelve digits in the bar code.
    TReciboSaida saida{u"123"_s, dh(17, 8, 5, 9), dh(17, 10, 30, 0), u"ROTATIVO CARRO"_s, u"ABC1D23"_s, u"02:24"_s,
                       Currency::fromInt(25), {}, u"JOÃO DA SILVA"_s, u"10:45"_s, 990000000123, u"PRATA"_s,
                       u"FIAT"_s, u"RISCO NA PORTA"_s};
    // Three payments of 10,00 make 30,00 against a total of 25,00, hence the change of 5,00. The
    // blanks around CARTÃO DÉBITO are deliberate input: the receipt must print the label trimmed,
    // while the 11-digit number must get the label CPF.
    TComplementoReciboSaida complemento{
        {{u"DINHEIRO"_s, Currency::fromInt(10)}, {u" CARTÃO DÉBITO "_s, Currency::fromInt(10)}, {u"PIX"_s, Currency::fromInt(10)}},
        Currency::fromInt(5), true, u"45"_s, u"A1"_s, u"12345678901"_s, u"JOÃO DA SILVA"_s, true, {true, u"EAN13"_s}};
    // The key has 25 characters and its last eight, 00000123, print as "Cupom Nr: 123" without the
    // zeros. Model comes before make in this structure, the reverse of the movement below, yet
    // both documents print "FIAT - UNO".
    TTicketPatio ticket{u"10000000000000000"_s + u"00000123"_s, dh(17, 8, 5, 9), u"ABC1D23"_s, u"990000000123"_s,
                        u"RISCO NA PORTA"_s, u"ROTATIVO CARRO"_s, u"PRATA"_s, u"UNO"_s, u"FIAT"_s, true, true};
    // The observation column is 18 characters wide. The first text is cut to "PORTA AMASSADA LAD",
    // the missing one becomes blanks, and "CHAVE NO QUADRO" is filled up with three. The last
    // vehicle came in the day before, so the date column matters too.
    std::vector<TVeiculoPatio> patio{{u"ABC1D23"_s, dh(17, 7, 0, 0), u"PORTA AMASSADA LADO ESQUERDO"_s},
                                     {u"XYZ9876"_s, dh(17, 7, 30, 15), {}},
                                     {u"QWE1234"_s, dh(16, 22, 10, 0), u"CHAVE NO QUADRO"_s}};
    // The second stay is still open. Its missing exit time must print as blanks of the same width,
    // or the plate would slide left out of its column.
    std::vector<TMovimentoMonitor> monitor{{dh(17, 7, 0, 0), dh(17, 9, 12, 13), u"ABC1D23"_s},
                                           {dh(17, 7, 30, 15), std::nullopt, u"XYZ9876"_s},
                                           {dh(16, 22, 10, 0), dh(17, 8, 0, 0), u"QWE1234"_s}};
    // The flag switches the bar code on and the text picks its kind. Cases that need another kind
    // or none pass their own options instead of changing this one.
    TOpcoesCodBarras ean13{true, u"EAN13"_s};
    // The payments, 10,00 and 15,00, add up to the total, and this receipt has no change line. The
    // card "123" prints as it is on the Ticket line but is padded to 0000000123 inside the bar
    // code. The last three flags turn on the exit, make/model and colour lines, which the variants
    // switch off again.
    TReciboMovto movto{u"10000000000000000"_s + u"00000123"_s, u"ABC1D23"_s, u"123"_s, dh(17, 8, 5, 9), dh(17, 10, 30, 0),
                       u"2 hr, 24 min e 51 segs"_s, dh(17, 10, 45, 0), u"ROTATIVO CARRO"_s, u"FIAT"_s, u"UNO"_s,
                       u"PRATA"_s, Currency::fromInt(25),
                       {{u"DINHEIRO"_s, Currency::fromInt(10)}, {u" CARTÃO DÉBITO "_s, Currency::fromInt(15)}},
                       true, true, true};
};

// Pieces shared by the expectations, as text and as Epson bytes.
const QString D = u"-------------------"_s;
// Each printed line opens with its alignment tag and closes with </lf>, so a line does not depend
// on the alignment left by the one before. The company name appears escaped, as &amp;, because
// this is the text before parsing.
const QString CAB = u"</zera></lf></ce>PARK &amp; CIA</lf></ce>CNPJ: 12.345.678/0001-90</lf></ce>RUA A, 10</lf>"
                    "</ce>CENTRO</lf></ce>SÃO PAULO - SP</lf></ce>"_s + D + u"</lf>"_s;
const QString SEP = u"</ce>"_s + D + u"</lf>"_s;
// Four lines with one blank each. On a receipt printer the cutter sits beyond the print head, so
// without this feed the cut would fall through the last printed lines.
const QString BRANCOS = u"</ae> </lf></ae> </lf></ae> </lf></ae> </lf>"_s;
// The footer starts with its own separator. A document whose body already ends in a separator
// therefore shows two in a row, and one without a bar code can go straight from its last data line
// to this text.
const QString ROD_TICKET = SEP + u"</ce>Sistema Quadrivo</lf></ce>Seja bem vindo</lf>"_s + BRANCOS + u"</corte_parcial>"_s;
const QString ROD_RECIBO = SEP + u"</ce>Sistema Quadrivo</lf></ce>OBRIGADO PELA PREFERENCIA</lf></ce>VOLTE SEMPRE</lf>"_s
                           + BRANCOS + u"</corte_parcial>"_s;
// These settings must come before the bar code tag: the printer applies them to the bar codes that
// follow and does not change one it has already printed.
const QString OPC = u"<barra_mostrar>1</barra_mostrar><barra_largura>3</barra_largura><barra_altura>90</barra_altura>"_s;

// The byte side is written by hand in the notation of hexBytes, where [1b] is one byte in
// hexadecimal and other characters stand for themselves. It is not computed from the text side, so
// an encoder mistake cannot hide in both.
const std::string d = "-------------------";
// The reset ESC @ has to come before ESC t, since a reset would throw away the character table
// just chosen. With that table Ã is the single byte c3, not the two bytes of UTF-8.
const std::string CABb = "[1b]@[1b]t[10]\n[1b]a[01]PARK & CIA\n[1b]a[01]CNPJ: 12.345.678/0001-90\n[1b]a[01]RUA A, 10\n"
                         "[1b]a[01]CENTRO\n[1b]a[01]S[c3]O PAULO - SP\n[1b]a[01]" + d + "\n";
const std::string SEPb = "[1b]a[01]" + d + "\n";
// The alignment tags map to the argument of ESC a: </ae> gives 00 for left, </ce> gives 01 for
// centre and </ad>, used by the monitor's count, gives 02 for right.
const std::string BRANCOSb = "[1b]a[00] \n[1b]a[00] \n[1b]a[00] \n[1b]a[00] \n";
const std::string ROD_TICKETb = SEPb + "[1b]a[01]Sistema Quadrivo\n[1b]a[01]Seja bem vindo\n" + BRANCOSb + "[1d]V[01]";
const std::string ROD_RECIBOb = SEPb + "[1b]a[01]Sistema Quadrivo\n[1b]a[01]OBRIGADO PELA PREFERENCIA\n[1b]a[01]VOLTE SEMPRE\n"
                                + BRANCOSb + "[1d]V[01]";
// The tagged values are decimal and the bytes hexadecimal: a height of 90 becomes 5a and a width
// of 3 becomes 03. Showing the digits, 1 in the tag, becomes 02, which places them below the bars.
const std::string OPCb = "[1d]H[02][1d]w[03][1d]h[5a]";

// One document with both of its expected forms. The builder takes the fixture as const, so a case
// cannot disturb the next and all of them can share one instance.
struct CasoDocumento {
    const char* nome;
    std::function<QString(const Fixture&)> montar;
    QString texto;
    std::string bytes;
};

// Labels are right-aligned, to 10 characters on tickets and 11 on exit receipts, while the
// movement receipt mixes both widths. A longer label such as CARTÃO DÉBITO is printed whole and
// pushes its amount to the right. Amounts fill 11 characters after R$, so 25,00 gets six blanks
// and 5,00 gets seven.
TEST(DocumentosImpressoraTest, EveryDocumentByteForByte)
{
    // Bar codes are sent as GS k, kind, length, digits: 43 0c for EAN-13 with twelve digits, where
    // the printer adds the check digit itself, and 46 0a for interleaved 2 of 5 with ten, a kind
    // that needs an even count. The entry ticket and the exit receipt have no line feed after the
    // bar code, while both reprints do.
    const std::vector<CasoDocumento> casos = {
        {"separator", [](const Fixture&) { return linhaSeparadora(kColunas); }, SEP, SEPb},
        {"company header", [](const Fixture& f) { return cabecalhoEmpresa(f.empresa, kColunas); }, CAB, CABb},
        {"casual entry ticket",
         [](const Fixture& f) { return ticketEntrada(f.empresa, f.entrada, f.ean13, kColunas); },
         CAB + u"</ae>  Cupom Nr: 123</lf></ae>     Placa: ABC1D23</lf></ae>   Entrada: 17/12/2026 - 08:05:09</lf>"
               "</ae> Categoria: ROTATIVO CARRO</lf></ae>    Modelo: FIAT UNO</lf></ae>       Cor: PRATA</lf>"_s
             + SEP + OPC + u"</ce><ean13>990000000123</ean13>"_s + ROD_TICKET,
         CABb + "[1b]a[00]  Cupom Nr: 123\n[1b]a[00]     Placa: ABC1D23\n[1b]a[00]   Entrada: 17/12/2026 - 08:05:09\n"
                "[1b]a[00] Categoria: ROTATIVO CARRO\n[1b]a[00]    Modelo: FIAT UNO\n[1b]a[00]       Cor: PRATA\n"
             + SEPb + OPCb + "[1b]a[01][1d]k[43][0c]990000000123" + ROD_TICKETb},
        {"monthly-customer entry ticket",
         [](const Fixture& f) { return ticketEntradaMensalista(f.empresa, f.entrada, kColunas); },
         CAB + u"</ae>  Cupom Nr: 123</lf></ae>Mensalista: JOÃO DA SILVA</lf></ae>     Placa: ABC1D23</lf>"
               "</ae>   Entrada: 17/12/2026 - 08:05:09</lf></ae> Categoria: ROTATIVO CARRO</lf></ce>MENSALISTA</lf>"_s
             + ROD_TICKET,
         CABb + "[1b]a[00]  Cupom Nr: 123\n[1b]a[00]Mensalista: JO[c3]O DA SILVA\n[1b]a[00]     Placa: ABC1D23\n"
                "[1b]a[00]   Entrada: 17/12/2026 - 08:05:09\n[1b]a[00] Categoria: ROTATIVO CARRO\n[1b]a[01]MENSALISTA\n"
             + ROD_TICKETb},
        {"exit receipt",
         [](const Fixture& f) { return reciboSaida(f.empresa, f.saida, f.complemento, kColunas); },
         CAB + u"</ae>   Cupom Nr: 123</lf></ae>     RPS Nr: 45-A1</lf></ae>        CPF: 12345678901</lf>"
               "</ae>    Cliente: JOÃO DA SILVA</lf></ae>      Placa: ABC1D23</lf>"
               "</ae>    Entrada: 17/12/2026 - 08:05:09</lf></ae>      Saida: 17/12/2026 - 10:30:00</lf>"
               "</ae>Permanencia: 02:24</lf></ae>  Saida ate: 10:45</lf></ae>  Categoria: ROTATIVO CARRO</lf>"
               "</ae>     Modelo: FIAT</lf></ae>        Cor: PRATA</lf>"
               "</ae>      Total: R$      25,00</lf></ae>   DINHEIRO: R$      10,00</lf>"
               "</ae>CARTÃO DÉBITO: R$      10,00</lf></ae>        PIX: R$      10,00</lf>"
               "</ae>      Troco: R$       5,00</lf></ae>       Obs: RISCO NA PORTA</lf>"_s
             + SEP + OPC + u"</ce><ean13>990000000123</ean13>"_s + ROD_RECIBO,
         CABb + "[1b]a[00]   Cupom Nr: 123\n[1b]a[00]     RPS Nr: 45-A1\n[1b]a[00]        CPF: 12345678901\n"
                "[1b]a[00]    Cliente: JO[c3]O DA SILVA\n[1b]a[00]      Placa: ABC1D23\n"
                "[1b]a[00]    Entrada: 17/12/2026 - 08:05:09\n[1b]a[00]      Saida: 17/12/2026 - 10:30:00\n"
                "[1b]a[00]Permanencia: 02:24\n[1b]a[00]  Saida ate: 10:45\n[1b]a[00]  Categoria: ROTATIVO CARRO\n"
                "[1b]a[00]     Modelo: FIAT\n[1b]a[00]        Cor: PRATA\n"
                "[1b]a[00]      Total: R$      25,00\n[1b]a[00]   DINHEIRO: R$      10,00\n"
                "[1b]a[00]CART[c3]O D[c9]BITO: R$      10,00\n[1b]a[00]        PIX: R$      10,00\n"
                "[1b]a[00]      Troco: R$       5,00\n[1b]a[00]       Obs: RISCO NA PORTA\n"
             + SEPb + OPCb + "[1b]a[01][1d]k[43][0c]990000000123" + ROD_RECIBOb},
        {"monthly-customer exit receipt",
         [](const Fixture& f) { return reciboSaidaMensalista(f.empresa, f.saida, true, kColunas); },
         CAB + u"</ae>   Cupom Nr: 123</lf></ae> Mensalista: JOÃO DA SILVA</lf></ae>      Placa: ABC1D23</lf>"
               "</ae>    Entrada: 17/12/2026 - 08:05:09</lf></ae>      Saida: 17/12/2026 - 10:30:00</lf>"
               "</ae>Permanencia: 02:24</lf></ce>MENSALISTA</lf>"_s
             + ROD_RECIBO,
         CABb + "[1b]a[00]   Cupom Nr: 123\n[1b]a[00] Mensalista: JO[c3]O DA SILVA\n[1b]a[00]      Placa: ABC1D23\n"
                "[1b]a[00]    Entrada: 17/12/2026 - 08:05:09\n[1b]a[00]      Saida: 17/12/2026 - 10:30:00\n"
                "[1b]a[00]Permanencia: 02:24\n[1b]a[01]MENSALISTA\n"
             + ROD_RECIBOb},
        {"reprint",
         [](const Fixture& f) { return reimpressaoTicket(f.empresa, f.ticket, f.ean13, kColunas); },
         CAB + u"</ae>  Cupom Nr: 123</lf></ae>     Placa: ABC1D23</lf></ae>    Ticket: 990000000123</lf>"
               "</ae>   Entrada: 17/12/2026 - 08:05:09</lf></ae> Categoria: ROTATIVO CARRO</lf>"
               "</ae>    Modelo: FIAT - UNO</lf></ae>       Cor: PRATA</lf></ae>       Obs: RISCO NA PORTA</lf>"_s
             + SEP + OPC + u"</ce><ean13>990000000123</ean13></lf>"_s + ROD_TICKET,
         CABb + "[1b]a[00]  Cupom Nr: 123\n[1b]a[00]     Placa: ABC1D23\n[1b]a[00]    Ticket: 990000000123\n"
                "[1b]a[00]   Entrada: 17/12/2026 - 08:05:09\n[1b]a[00] Categoria: ROTATIVO CARRO\n"
                "[1b]a[00]    Modelo: FIAT - UNO\n[1b]a[00]       Cor: PRATA\n[1b]a[00]       Obs: RISCO NA PORTA\n"
             + SEPb + OPCb + "[1b]a[01][1d]k[43][0c]990000000123\n" + ROD_TICKETb},
        {"movement receipt reprint",
         [](const Fixture& f) { return reciboMovto(f.empresa, f.movto, {true, u"CODE25"_s}, kColunas); },
         CAB + u"</ae>  Cupom Nr: 123</lf></ae>      Placa: ABC1D23</lf></ae>    Ticket: 123</lf>"
               "</ae>    Entrada: 17/12/2026 - 08:05:09</lf></ae>      Saida: 17/12/2026 - 10:30:00</lf>"
               "</ae>Permanencia: 2 hr, 24 min e 51 segs</lf></ae>  Saida ate: 17/12/2026 10:45:00</lf>"
               "</ae>  Categoria: ROTATIVO CARRO</lf></ae>    Modelo: FIAT - UNO</lf></ae>       Cor: PRATA</lf>"
               "</ae>      Total: R$      25,00</lf></ae>   DINHEIRO: R$      10,00</lf>"
               "</ae>CARTÃO DÉBITO: R$      15,00</lf>"_s
             + SEP + OPC + u"</ce><inter>0000000123</inter></lf>"_s + ROD_RECIBO,
         CABb + "[1b]a[00]  Cupom Nr: 123\n[1b]a[00]      Placa: ABC1D23\n[1b]a[00]    Ticket: 123\n"
                "[1b]a[00]    Entrada: 17/12/2026 - 08:05:09\n[1b]a[00]      Saida: 17/12/2026 - 10:30:00\n"
                "[1b]a[00]Permanencia: 2 hr, 24 min e 51 segs\n[1b]a[00]  Saida ate: 17/12/2026 10:45:00\n"
                "[1b]a[00]  Categoria: ROTATIVO CARRO\n[1b]a[00]    Modelo: FIAT - UNO\n[1b]a[00]       Cor: PRATA\n"
                "[1b]a[00]      Total: R$      25,00\n[1b]a[00]   DINHEIRO: R$      10,00\n"
                "[1b]a[00]CART[c3]O D[c9]BITO: R$      15,00\n"
             + SEPb + OPCb + "[1b]a[01][1d]k[46][0a]0000000123\n" + ROD_RECIBOb},
        {"patio list",
         [](const Fixture& f) { return relacaoPatio(f.empresa, f.patio, kColunas); },
         CAB + u"</ae>Placa     Entrada              Obs </lf>"_s + SEP
             + u"</ae>ABC1D23   17/12/26 07:00:00  PORTA AMASSADA LAD</lf>"
               "</ae>XYZ9876   17/12/26 07:30:15                    </lf>"
               "</ae>QWE1234   16/12/26 22:10:00  CHAVE NO QUADRO   </lf>"_s
             + SEP + u"</ae>Qtde: 3</lf>"_s + SEP + u"</ce>Sistema Quadrivo</lf></ae></lf></corte_parcial>"_s,
         CABb + "[1b]a[00]Placa     Entrada              Obs \n" + SEPb
             + "[1b]a[00]ABC1D23   17/12/26 07:00:00  PORTA AMASSADA LAD\n"
               "[1b]a[00]XYZ9876   17/12/26 07:30:15                    \n"
               "[1b]a[00]QWE1234   16/12/26 22:10:00  CHAVE NO QUADRO   \n"
             + SEPb + "[1b]a[00]Qtde: 3\n" + SEPb + "[1b]a[01]Sistema Quadrivo\n[1b]a[00]\n[1d]V[01]"},
        {"empty patio list",
         [](const Fixture& f) { return relacaoPatio(f.empresa, {}, kColunas); },
         CAB + u"</ae>Placa     Entrada              Obs </lf>"_s + SEP
             + u"</ae> </lf></ce>SEM VAICULO NO PATIO</lf></ae> </lf>"_s + SEP
             + u"</ce>Sistema Quadrivo</lf></ae></lf></corte_parcial>"_s,
         CABb + "[1b]a[00]Placa     Entrada              Obs \n" + SEPb
             + "[1b]a[00] \n[1b]a[01]SEM VAICULO NO PATIO\n[1b]a[00] \n" + SEPb
             + "[1b]a[01]Sistema Quadrivo\n[1b]a[00]\n[1d]V[01]"},
        {"patio monitor",
         [](const Fixture& f) { return monitoramentoPatio(f.empresa, dh(17, 11, 15, 40), f.monitor, kColunas); },
         u"</zera></lf></ce>PARK &amp; CIA</lf></ce>CNPJ: 12.345.678/0001-90</lf>"_s + SEP
             + u"</ce>MONITORAMENTO DE PATIO(17/12/2026  Hora: 11:15)</lf>"_s + SEP
             + u"</ae>Entrada             Saida                  Placa</lf>"_s + SEP
             + u"</ae>17/12/26 07:00:00   17/12/26 09:12:13    ABC1D23</lf>"
               "</ae>17/12/26 07:30:15                        XYZ9876</lf>"
               "</ae>16/12/26 22:10:00   17/12/26 08:00:00    QWE1234</lf>"_s
             + SEP + u"</ad>Qtde:    3</lf>"_s + SEP + BRANCOS + u"</corte_parcial>"_s,
         "[1b]@[1b]t[10]\n[1b]a[01]PARK & CIA\n[1b]a[01]CNPJ: 12.345.678/0001-90\n" + SEPb
             + "[1b]a[01]MONITORAMENTO DE PATIO(17/12/2026  Hora: 11:15)\n" + SEPb
             + "[1b]a[00]Entrada             Saida                  Placa\n" + SEPb
             + "[1b]a[00]17/12/26 07:00:00   17/12/26 09:12:13    ABC1D23\n"
               "[1b]a[00]17/12/26 07:30:15                        XYZ9876\n"
               "[1b]a[00]16/12/26 22:10:00   17/12/26 08:00:00    QWE1234\n"
             + SEPb + "[1b]a[02]Qtde:    3\n" + SEPb + BRANCOSb + "[1d]V[01]"},
    };
    const Fixture f;
    // The trace names the case in a failure message; without it a mismatch in this loop would not
    // tell which document it came from.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString texto = c.montar(f);
        EXPECT_EQ(texto, c.texto);
        // The bytes are made from the text the builder returned, not from the expected text. If
        // the text is wrong both checks usually fail, and if just this one fails the fault lies in
        // parsing or encoding.
        EXPECT_EQ(epson(texto), hexBytes(c.bytes));
    }
}

// This page is built directly as printer bytes and does not pass through the tags, so the result
// is compared without epson(). Alignment is sent here as the characters 0 and 1 where the tagged
// documents send the bytes 00 and 01; ESC a accepts both forms.
TEST(DocumentosImpressoraTest, RawTestPageBytes)
{
    // The function gets just the date and time, no column count, so its rules are 48 dashes wide
    // whatever kColunas says.
    const std::string tracos(48, '-');
    EXPECT_EQ(paginaTesteBruta(dh(17, 11, 15, 40)),
              hexBytes("[1b]@[1b]a1[1b]E[01]MONITORAMENTO DE PATIO[1b]E[00]\n\n[1b]M0[1b]a1Data: 17/12/2026  Hora: 11:15\n"
                       "[1b]M0[1b]a0" + tracos + "\n[1b]M0[1b]a0Entrada             Saida                  Placa\n"
                       "[1b]M0[1b]a0" + tracos + "\n[1b]M0" + tracos + "\n"
                       "[1b]M0[1b]a1[1b]E[01]Sistema Quadrivo[1b]E[00]\n[1b]M0[1b]a1[1b]E[01]Seja bem vindo[1b]E[00]\n"
                       "[1d]VA[1b]@"));
}

// What the settings and the data change, one line each.
TEST(DocumentosImpressoraTest, VariantsOfTheSameDocuments)
{
    // The unchanged starting point. It is const, so a case can alter nothing but its own copy.
    const Fixture base;
    // Each case looks at a fragment that spans the place of the change, with the end of one line
    // and the start of the next. That proves a removed line left no gap, which looking for the
    // missing label alone would not.
    const struct {
        const char* nome;
        std::function<QString(Fixture&)> montar;
        QString contem;
        // Must not be empty: QString::contains finds an empty text in any string, so the check
        // would fail for every document.
        QString naoContem;
    } casos[] = {
        {"ticket without bar code",
         [](Fixture& f) { return ticketEntrada(f.empresa, f.entrada, {false, u"EAN13"_s}, kColunas); },
         u"Cor: PRATA</lf>"_s + ROD_TICKET, u"barra"_s},
        {"ticket with interleaved 2 of 5",
         [](Fixture& f) { return ticketEntrada(f.empresa, f.entrada, {true, u"CODE25"_s}, kColunas); },
         SEP + OPC + u"</ce><inter>990000000123</inter>"_s + ROD_TICKET, u"ean13"_s},
        {"ticket without model and colour",
         [](Fixture& f) {
             // Blank text counts as missing, the same as the cleared colour below: both lines must
             // go, and the footer follows the price table directly.
             f.entrada.nmMarcaModelo = u"  "_s;
             f.entrada.nmCor.clear();
             return ticketEntrada(f.empresa, f.entrada, {false, {}}, kColunas);
         },
         u"Categoria: ROTATIVO CARRO</lf>"_s + ROD_TICKET, u"Modelo"_s},
        {"14-digit customer number is a CNPJ",
         [](Fixture& f) {
             // The label follows the length of the number: 14 digits print as CNPJ, the fixture's
             // 11 as CPF.
             f.complemento.cpfCnpjCliente = u"12345678000190"_s;
             return reciboSaida(f.empresa, f.saida, f.complemento, kColunas);
         },
         u"</ae>       CNPJ: 12345678000190</lf>"_s, u"CPF:"_s},
        {"no customer name: no customer lines",
         [](Fixture& f) {
             // The CPF number is still set, but the fragment goes from the RPS line straight to
             // the plate. A blank name therefore removes the document number's line as well as its
             // own.
             f.complemento.nomeCliente = u" "_s;
             return reciboSaida(f.empresa, f.saida, f.complemento, kColunas);
         },
         u"RPS Nr: 45-A1</lf></ae>      Placa"_s, u"Cliente:"_s},
        {"no service invoices: no RPS",
         [](Fixture& f) {
             // More than the RPS line goes: the coupon number is followed directly by the plate,
             // so the customer's name and number disappear with this setting too.
             f.complemento.usaNFS = false;
             return reciboSaida(f.empresa, f.saida, f.complemento, kColunas);
         },
         u"Cupom Nr: 123</lf></ae>      Placa"_s, u"RPS"_s},
        {"exit not registered: no exit time",
         [](Fixture& f) {
             // The unwanted text is "Saida:" with its colon, so the "Saida ate:" line, which stays
             // on the receipt, does not match it.
             f.complemento.registraSaidaBaixa = false;
             return reciboSaida(f.empresa, f.saida, f.complemento, kColunas);
         },
         u"08:05:09</lf></ae>Permanencia"_s, u"Saida:"_s},
        {"monthly exit not registered: no exit time",
         [](Fixture& f) { return reciboSaidaMensalista(f.empresa, f.saida, false, kColunas); },
         u"08:05:09</lf></ae>Permanencia"_s, u"Saida:"_s},
        {"two payments in grid order",
         [](Fixture& f) {
             // PIX comes first here, so the order printed must be the order of the list and not a
             // sorted one. 15,50 and 9,50 add up to 25,00, yet the change line still follows
             // because the change is a field of its own and is not computed from the payments.
             f.complemento.pagamentos = {{u"PIX"_s, Currency::fromCents(1550)}, {u"DINHEIRO"_s, Currency::fromCents(950)}};
             return reciboSaida(f.empresa, f.saida, f.complemento, kColunas);
         },
         u"Total: R$      25,00</lf></ae>        PIX: R$      15,50</lf></ae>   DINHEIRO: R$       9,50</lf>"
         "</ae>      Troco"_s,
         u"CART"_s},
        {"reprint without card, make/model or colour settings",
         [](Fixture& f) {
             // An empty card code removes the Ticket line. The two settings below hide make/model
             // and colour even though the data for them is still filled in.
             f.ticket.nuSmartcard.clear();
             f.ticket.usaMarcaModelo = false;
             f.ticket.usaCorVeiculo = false;
             return reimpressaoTicket(f.empresa, f.ticket, {false, {}}, kColunas);
         },
         u"Placa: ABC1D23</lf></ae>   Entrada: 17/12/2026 - 08:05:09</lf></ae> Categoria: ROTATIVO CARRO</lf>"
         "</ae>       Obs: RISCO NA PORTA</lf>"_s + ROD_TICKET,
         u"Ticket"_s},
        {"reprint pads a short code to 10 digits",
         [](Fixture& f) {
             f.ticket.nuSmartcard = u"0042"_s;
             return reimpressaoTicket(f.empresa, f.ticket, f.ean13, kColunas);
         },
         u"<ean13>0000000042</ean13></lf>"_s, u"<inter>"_s},
        {"movement receipt without card or exit setting",
         [](Fixture& f) {
             f.movto.nuSmartcard.clear();
             f.movto.registraSaidaBaixa = false;
             f.movto.usaMarcaModelo = false;
             f.movto.usaCorVeiculo = false;
             return reciboMovto(f.empresa, f.movto, {false, u"EAN13"_s}, kColunas);
         },
         u"Placa: ABC1D23</lf></ae>    Entrada: 17/12/2026 - 08:05:09</lf></ae>Permanencia: 2 hr, 24 min e 51 segs</lf>"
         "</ae>  Saida ate: 17/12/2026 10:45:00</lf></ae>  Categoria: ROTATIVO CARRO</lf></ae>      Total"_s,
         u"Ticket"_s},
        {"movement receipt: no settings, none of their lines",
         [](Fixture& f) {
             // The separator that would stand above the bar code is printed even with bar codes
             // off, so two of them meet before the footer. The casual ticket differs: without a
             // bar code it has just the footer's own.
             f.movto.usaMarcaModelo = false;
             f.movto.usaCorVeiculo = false;
             return reciboMovto(f.empresa, f.movto, {false, u"EAN13"_s}, kColunas);
         },
         u"15,00</lf>"_s + SEP + ROD_RECIBO, u"Modelo"_s},
        {"movement receipt: a model without its make prints no model",
         [](Fixture& f) {
             // The model UNO is still set. The line depends on the make, so a blank make
             // suppresses both instead of printing a lone model.
             f.movto.nmMarca = u" "_s;
             return reciboMovto(f.empresa, f.movto, {false, u"EAN13"_s}, kColunas);
         },
         u"Categoria: ROTATIVO CARRO</lf></ae>       Cor: PRATA"_s, u"UNO"_s},
        {"movement receipt pads the card to 10 digits for EAN-13",
         [](Fixture& f) { return reciboMovto(f.empresa, f.movto, f.ean13, kColunas); },
         SEP + OPC + u"</ce><ean13>0000000123</ean13></lf>"_s + ROD_RECIBO, u"Linha_Simples"_s},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh copy for each case, because the builders below change the fixture before they
        // use it.
        Fixture f = base;
        const QString texto = c.montar(f);
        EXPECT_TRUE(texto.contains(c.contem)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(c.naoContem)) << texto.toStdString();
    }
}

// A card number where a ticket code belongs (too few digits) prints as digits, not as an
// invalid bar code.
TEST(DocumentosImpressoraTest, CardNumberPrintsAsDigitsNotAsBarCode)
{
    // The builder still writes <ean13>0000004242</ean13>, ten digits after padding. It is the
    // encoder that sees fewer than the twelve EAN-13 needs and falls back to plain digits.
    Fixture f;
    f.ticket.nuSmartcard = u"4242"_s;
    const QByteArray bytes = epson(reimpressaoTicket(f.empresa, f.ticket, f.ean13, kColunas));
    // Two line feeds: one ends the digits printed in place of the bar code, the other is the
    // document's own </lf> after the tag.
    EXPECT_TRUE(bytes.contains(hexBytes(OPCb + "[1b]a[01]0000004242\n\n")));
    EXPECT_FALSE(bytes.contains(hexBytes("[1d]k")));
}

// Stored and typed text in every field prints as it reads: no tag, no control byte reaches
// the printer as a command.
TEST(DocumentosImpressoraTest, DataInEveryFieldPrintsLiterally)
{
    // It mixes a cut tag, a complete bar code tag and the raw bytes of a drawer pulse, including a
    // zero byte, which the _s literal keeps because it knows its own length. The ú at \xfa is a
    // printable letter and has to survive.
    const QString ataque = u"X</corte_parcial><ean13>123456789012</ean13>\x1bp\x00\x19\xfa</lf>"_s;
    // What should reach the paper: the tags as readable text, the control bytes dropped, the p of
    // the pulse left as an ordinary letter and the ú as the single byte fa.
    const QByteArray impresso = hexBytes("X</corte_parcial><ean13>123456789012</ean13>p[fa]</lf>");
    // The patio observation uses a shorter text of exactly 18 characters, the width of its column,
    // so that the closing tag is not cut off before it can be tested.
    const struct {
        const char* campo;
        std::function<QString(Fixture&)> montar;
    } casos[] = {
        {"plate", [&](Fixture& f) { f.saida.dePlaca = ataque; return reciboSaida(f.empresa, f.saida, f.complemento, kColunas); }},
        {"observation", [&](Fixture& f) { f.saida.txObservacao = ataque; return reciboSaida(f.empresa, f.saida, f.complemento, kColunas); }},
        {"customer name", [&](Fixture& f) { f.complemento.nomeCliente = ataque; return reciboSaida(f.empresa, f.saida, f.complemento, kColunas); }},
        {"payment method", [&](Fixture& f) { f.complemento.pagamentos[1].deFormaPgto = ataque; return reciboSaida(f.empresa, f.saida, f.complemento, kColunas); }},
        {"company name", [&](Fixture& f) { f.empresa.nmEmpresa = ataque; return reciboSaida(f.empresa, f.saida, f.complemento, kColunas); }},
        {"company city", [&](Fixture& f) { f.empresa.deCidade = ataque; return ticketEntrada(f.empresa, f.entrada, {}, kColunas); }},
        {"monthly customer", [&](Fixture& f) { f.entrada.nmCliente = ataque; return ticketEntradaMensalista(f.empresa, f.entrada, kColunas); }},
        {"model", [&](Fixture& f) { f.entrada.nmMarcaModelo = ataque; return ticketEntrada(f.empresa, f.entrada, {}, kColunas); }},
        {"colour", [&](Fixture& f) { f.ticket.nmCor = ataque; return reimpressaoTicket(f.empresa, f.ticket, {}, kColunas); }},
        {"price table", [&](Fixture& f) { f.entrada.deTabelaPreco = ataque; return ticketEntrada(f.empresa, f.entrada, {}, kColunas); }},
        {"patio observation", [&](Fixture& f) { f.patio[0].txObservacao = u"\x1bp</corte_parcial>"_s; return relacaoPatio(f.empresa, f.patio, kColunas); }},
        {"patio plate", [&](Fixture& f) { f.patio[0].dePlaca = ataque; return relacaoPatio(f.empresa, f.patio, kColunas); }},
        {"monitor plate", [&](Fixture& f) { f.monitor[0].dePlaca = ataque; return monitoramentoPatio(f.empresa, dh(17, 1, 0, 0), f.monitor, kColunas); }},
        {"ticket code", [&](Fixture& f) { f.entrada.nuSmartcard = u"1</ean13></corte_parcial><ean13>2"_s; return ticketEntrada(f.empresa, f.entrada, f.ean13, kColunas); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        Fixture f;
        const QByteArray bytes = epson(c.montar(f));
        // The document's own footer accounts for the one cut, so a tag taken from the data would
        // raise the count to two.
        EXPECT_EQ(bytes.count(hexBytes("[1d]V[01]")), 1) << "only the footer cuts";
        EXPECT_FALSE(bytes.contains(hexBytes("[1b]p"))) << "no drawer pulse";
        // These digits come from the data. The document's own bar code carries 990000000123, so it
        // does not trip this check.
        EXPECT_FALSE(bytes.contains(hexBytes("[1d]k[43][0c]123456789012")));
        EXPECT_FALSE(bytes.contains('\x19'));
    }
    // The loop proves just what must be absent, which a builder that dropped the field would also
    // satisfy. Here the plate has to be present, character for character.
    Fixture f;
    f.saida.dePlaca = ataque;
    EXPECT_TRUE(epson(reciboSaida(f.empresa, f.saida, f.complemento, kColunas)).contains(impresso));
}

}  // namespace
