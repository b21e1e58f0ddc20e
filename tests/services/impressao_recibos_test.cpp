// Copies, drawer, inactive printer, pause and printing errors of the terminal's printing.

#include "services/un_ImpressaoRecibos.h"

#include "platform/escpos/erro.h"
#include "platform/ui/msgbox.h"
#include "tests/platform/escpos/bytes_helper.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/servidor_cups.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using qv::test::hexBytes;

namespace {

class ImpressaoRecibosTest : public ::testing::Test {
protected:
    ImpressaoRecibosTest()
    {
        buffer.impressora().setModelo(qv::escpos::Modelo::Epson);
        buffer.impressora().setPorta(u"tcp:127.0.0.1:9100"_s);
        buffer.impressora().ativar();
    }

    std::vector<QByteArray> trabalhos() const { return buffer.trabalhos(); }
    std::vector<QString> mensagens() const
    {
        std::vector<QString> out;
        for (const auto& m : presenter->shown()) out.push_back(m.text);
        return out;
    }

    qv::test::ImpressoraBuffer buffer;
    std::vector<std::chrono::milliseconds> pausas;
    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter escopo{presenter};
    TImpressaoRecibos impressao{buffer.impressora(), [this](std::chrono::milliseconds d) { pausas.push_back(d); }};

    TEmpresaRecibo empresa{u"PARK"_s, u"1"_s, u"R"_s, u"B"_s, u"C"_s, u"SP"_s};
    TReciboEntrada entrada{u"1"_s, QDateTime(QDate(2026, 12, 17), QTime(8, 0)), u"T"_s, u"ABC1D23"_s, {}, u"N"_s, {}, {}, u"990000000001"_s, {}};
    TReciboSaida saida{u"1"_s, QDateTime(QDate(2026, 12, 17), QTime(8, 0)), QDateTime(QDate(2026, 12, 17), QTime(9, 0)),
                       u"T"_s, u"ABC1D23"_s, u"01:00"_s, qv::Currency::fromInt(5), {}, u"N"_s, u"09:15"_s, 0, {}, {}, {}};
    TComplementoReciboSaida complemento{{{u"DINHEIRO"_s, qv::Currency::fromInt(5)}}, {}, false, {}, {}, {}, {}, false, {}};
};

TEST_F(ImpressaoRecibosTest, CopiesOfEachTicketAndReceipt)
{
    const QByteArray gaveta = hexBytes("[1b]p[00][19][fa]");
    const QByteArray ticket = buffer.impressora().codificarTexto(ticketEntrada(empresa, entrada, {}, 48));
    const QByteArray recibo = buffer.impressora().codificarTexto(reciboSaida(empresa, saida, complemento, 48));
    const QByteArray mensal = buffer.impressora().codificarTexto(ticketEntradaMensalista(empresa, entrada, 48));
    const QByteArray mensalSaida = buffer.impressora().codificarTexto(reciboSaidaMensalista(empresa, saida, false, 48));
    const struct {
        const char* nome;
        std::function<void(TImpressaoRecibos&)> imprimir;
        std::vector<QByteArray> esperado;
    } casos[] = {
        {"no entry ticket copies", [&](auto& i) { i.imprimirTicketEntrada(empresa, entrada, {}, 0); }, {}},
        {"two entry tickets", [&](auto& i) { i.imprimirTicketEntrada(empresa, entrada, {}, 2); }, {ticket, ticket}},
        {"monthly entry", [&](auto& i) { i.imprimirTicketEntradaMensalista(empresa, entrada, 1); }, {mensal}},
        {"exit receipts with drawer after each",
         [&](auto& i) { i.imprimirReciboSaida(empresa, saida, complemento, 2, true); }, {recibo, gaveta, recibo, gaveta}},
        {"exit receipt without drawer", [&](auto& i) { i.imprimirReciboSaida(empresa, saida, complemento, 1, false); }, {recibo}},
        {"monthly exit", [&](auto& i) { i.imprimirReciboSaidaMensalista(empresa, saida, false, 2); }, {mensalSaida, mensalSaida}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        qv::test::ImpressoraBuffer outro;
        outro.impressora().setModelo(qv::escpos::Modelo::Epson);
        outro.impressora().ativar();
        std::vector<std::chrono::milliseconds> p;
        TImpressaoRecibos i(outro.impressora(), [&](std::chrono::milliseconds d) { p.push_back(d); });
        c.imprimir(i);
        EXPECT_EQ(outro.trabalhos(), c.esperado);
        EXPECT_EQ(p, std::vector<std::chrono::milliseconds>{1000ms});
    }
}

TEST_F(ImpressaoRecibosTest, InactivePrinterPrintsNothingAndSaysSo)
{
    buffer.impressora().desativar();
    impressao.imprimirTicketEntrada(empresa, entrada, {}, 1);
    impressao.imprimirTicketEntradaMensalista(empresa, entrada, 1);
    impressao.imprimirReciboSaida(empresa, saida, complemento, 1, true);
    impressao.imprimirReciboSaidaMensalista(empresa, saida, false, 1);
    EXPECT_EQ(pausas.size(), 4u) << "the four tickets and receipts pause even when nothing printed";
    impressao.reimprimirTicket(empresa, {}, {});
    impressao.imprimirRelatorioPatio(empresa, {});
    EXPECT_EQ(pausas.size(), 4u);
    EXPECT_TRUE(trabalhos().empty());
    EXPECT_EQ(mensagens(), std::vector<QString>(6, u"Sem impressora ativa."_s));
}

// A printer off at the window's show is activated again, once, before "Sem impressora
// ativa."; it prints as soon as it is back.
TEST_F(ImpressaoRecibosTest, PrinterOffAtTheShowIsTriedAgainAtEachDocument)
{
    buffer.falharAoAbrir(true);
    buffer.impressora().setPorta(u"tcp:127.0.0.1:9100"_s);
    EXPECT_THROW(buffer.impressora().ativar(), qv::escpos::ErroImpressora);
    const qsizetype tentativas = buffer.portasAbertas().size();

    impressao.imprimirTicketEntrada(empresa, entrada, {}, 1);
    EXPECT_EQ(buffer.portasAbertas().size(), tentativas + 1) << "one more activation, no more";
    EXPECT_EQ(mensagens(), std::vector<QString>{u"Sem impressora ativa."_s});
    EXPECT_TRUE(trabalhos().empty());

    buffer.falharAoAbrir(false);
    impressao.imprimirTicketEntrada(empresa, entrada, {}, 1);
    EXPECT_EQ(trabalhos().size(), 1u);
    EXPECT_EQ(mensagens().size(), 1u);
    EXPECT_TRUE(buffer.impressora().ativo());
}

TEST_F(ImpressaoRecibosTest, MessageOfASavedOperationWhoseDocumentDidNotPrint)
{
    const QString causa = u"Erro ao imprimir (tcp:10.0.0.5:9100): sem papel."_s;
    EXPECT_EQ(msgImpressaoFalhou(TDocumentoNaoImpresso::TicketEntrada, causa),
              u"Entrada registrada, mas o ticket não foi impresso.\rErro ao imprimir (tcp:10.0.0.5:9100): sem papel.\r"
              u"Para imprimir novamente, use a reimpressão de ticket na página do pátio."_s);
    EXPECT_EQ(msgImpressaoFalhou(TDocumentoNaoImpresso::ReciboSaida, causa),
              u"Saída registrada, mas o recibo não foi impresso.\rErro ao imprimir (tcp:10.0.0.5:9100): sem papel.\r"
              u"Para imprimir novamente, use \"Reimprimir Recibo\" na tela de Movimento."_s);
}

TEST_F(ImpressaoRecibosTest, MovementReceiptReprintPausesWhetherPrintedOrNot)
{
    TReciboMovto recibo;
    recibo.handle25 = u"i000000000000000000000007"_s;
    recibo.dePlaca = u"ABC1D23"_s;
    impressao.reimprimirReciboMovto(empresa, recibo, {});
    ASSERT_EQ(trabalhos().size(), 1u);
    EXPECT_TRUE(trabalhos()[0].contains("Placa: ABC1D23"));
    impressao.reimprimirReciboMovto(empresa, std::nullopt, {});
    EXPECT_EQ(trabalhos().size(), 1u) << "a movement that could not be read prints nothing";
    buffer.impressora().desativar();
    impressao.reimprimirReciboMovto(empresa, recibo, {});
    EXPECT_EQ(trabalhos().size(), 1u);
    EXPECT_EQ(mensagens(), std::vector<QString>{u"Sem impressora ativa."_s});
    EXPECT_EQ(pausas, std::vector<std::chrono::milliseconds>(3, 1000ms));
}

TEST_F(ImpressaoRecibosTest, PatioListAndReprintPrintOnceWithoutPause)
{
    impressao.imprimirRelatorioPatio(empresa, {});
    impressao.reimprimirTicket(empresa, TTicketPatio{}, {});
    EXPECT_EQ(trabalhos().size(), 2u);
    EXPECT_TRUE(pausas.empty());
    EXPECT_TRUE(mensagens().empty());
}

// The movement is already committed when the receipt prints: the error reaches the caller
// once, and no copy is printed again.
TEST_F(ImpressaoRecibosTest, PrintingErrorReachesTheCallerWithoutRetry)
{
    buffer.falharNoTrabalho(1);
    EXPECT_THROW(impressao.imprimirReciboSaida(empresa, saida, complemento, 3, true), qv::escpos::ErroImpressora);
    ASSERT_EQ(trabalhos().size(), 1u) << "the first copy printed, the drawer pulse failed, nothing after it";
    EXPECT_TRUE(mensagens().empty()) << "the caller shows the error";
    EXPECT_TRUE(buffer.impressora().ativo());
    impressao.imprimirTicketEntrada(empresa, entrada, {}, 1);
    EXPECT_EQ(trabalhos().size(), 2u) << "the next document prints";
}

// The pause blocks without an event loop: a due timer has not run when it ends.
TEST_F(ImpressaoRecibosTest, PauseRunsNoEventLoop)
{
    static char nome[] = "test";
    static char* argv[] = {nome, nullptr};
    static int argc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    bool disparou = false;
    QTimer::singleShot(0, [&] { disparou = true; });
    TImpressaoRecibos real(buffer.impressora());
    const auto inicio = std::chrono::steady_clock::now();
    real.imprimirTicketEntrada(empresa, entrada, {}, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, 1000ms);
    EXPECT_FALSE(disparou);
    QCoreApplication::processEvents();
    EXPECT_TRUE(disparou);
}

TEST_F(ImpressaoRecibosTest, RawTestPageGoesToTheNamedPrinter)
{
    qv::test::ServidorCups cups;
    if (!cups.indisponivel().isEmpty()) GTEST_SKIP() << cups.indisponivel().toStdString();
    const QDateTime agora(QDate(2026, 12, 17), QTime(11, 15, 40));
    impressao.imprimirPaginaTeste(qv::test::ServidorCups::fila(), agora);
    const auto trabalhos = cups.trabalhos();
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos[0].titulo, u"Minha impressão"_s);
    EXPECT_EQ(trabalhos[0].dados, paginaTesteBruta(agora));
    EXPECT_TRUE(mensagens().empty());
}

// With or without a print server, a printer name that is not there gives the message.
TEST_F(ImpressaoRecibosTest, RawTestPageToAMissingPrinter)
{
    qv::test::ServidorCups cups;
    impressao.imprimirPaginaTeste(u"Nenhuma"_s, QDateTime(QDate(2026, 12, 17), QTime(11, 15, 40)));
    EXPECT_EQ(mensagens(), std::vector<QString>{u"Impressora não encontrada"_s});
}

}  // namespace
