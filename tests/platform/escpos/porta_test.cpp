#include "platform/escpos/erro.h"
#include "platform/escpos/impressora.h"
#include "platform/escpos/porta.h"

#include "tests/platform/escpos/bytes_helper.h"
#include "tests/support/receptor_tcp.h"
#include "tests/support/servidor_cups.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace qv::escpos;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using qv::test::hexBytes;

namespace {

TEST(PortaTest, PortTextsNameTheirKind)
{
    const struct {
        QString porta;
        TipoPorta tipo;
        QString caminho;
        quint16 tcp;
    } casos[] = {
        {u"COM1"_s, TipoPorta::Dispositivo, u"/dev/ttyS0"_s, 0},
        {u"com3"_s, TipoPorta::Dispositivo, u"/dev/ttyS2"_s, 0},
        {u"COM12"_s, TipoPorta::Dispositivo, u"/dev/ttyS11"_s, 0},
        {u"/dev/usb/lp0"_s, TipoPorta::Dispositivo, u"/dev/usb/lp0"_s, 0},
        {u"/dev/ttyUSB0"_s, TipoPorta::Dispositivo, u"/dev/ttyUSB0"_s, 0},
        {u"/var/spool/recibos.prn"_s, TipoPorta::Arquivo, u"/var/spool/recibos.prn"_s, 0},
        {u"tcp:192.168.0.50:9100"_s, TipoPorta::Tcp, u"192.168.0.50"_s, 9100},
        {u"tcp:impressora.local:9100"_s, TipoPorta::Tcp, u"impressora.local"_s, 9100},
        {u"tcp:[::1]:9100"_s, TipoPorta::Tcp, u"::1"_s, 9100},
        {u"Caixa01"_s, TipoPorta::Cups, u"Caixa01"_s, 0},
        {u"COM0"_s, TipoPorta::Cups, u"COM0"_s, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porta.toStdString());
        const EnderecoPorta e = interpretarPorta(c.porta);
        EXPECT_EQ(e.tipo, c.tipo);
        EXPECT_EQ(e.caminho, c.caminho);
        EXPECT_EQ(e.portaTcp, c.tcp);
    }
    for (const QString& ruim : {u""_s, u"  "_s, u"tcp:host"_s, u"tcp::9100"_s, u"tcp:host:0"_s, u"tcp:host:70000"_s}) {
        SCOPED_TRACE(ruim.toStdString());
        EXPECT_THROW(interpretarPorta(ruim), ErroImpressora);
    }
}

TEST(PortaTest, FilePortAppendsEachJob)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(u"saida.prn"_s);
    Impressora impressora;
    impressora.setModelo(Modelo::Epson);
    impressora.setPorta(arquivo);
    impressora.ativar();
    impressora.imprimir(u"</ae>UM</lf>"_s);
    impressora.imprimir(u"DOIS</corte_parcial>"_s);
    impressora.abrirGaveta();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), hexBytes("[1b]a[00]UM\nDOIS[1d]V[01][1b]p[00][19][fa]"));
}

TEST(PortaTest, FilePortInMissingFolderDoesNotActivate)
{
    Impressora impressora;
    impressora.setPorta(u"/nao/existe/saida.prn"_s);
    EXPECT_THROW(impressora.ativar(), ErroImpressora);
    EXPECT_FALSE(impressora.ativo());
    EXPECT_THROW(impressora.imprimir(u"x"_s), ErroImpressora);
}

TEST(PortaTest, TcpPortSendsOneConnectionPerJob)
{
    qv::test::ReceptorTcp receptor;
    Impressora impressora;
    impressora.setModelo(Modelo::Epson);
    impressora.setPorta(u"tcp:127.0.0.1:%1"_s.arg(receptor.porta()));
    impressora.ativar();
    EXPECT_EQ(receptor.recebido(0), QByteArray()) << "activation only connects";
    impressora.imprimir(u"</zera></ce>Olá</lf>"_s);
    EXPECT_EQ(receptor.recebido(1), hexBytes("[1b]@[1b]t[10][1b]a[01]Ol[e1]\n[10][04][04]"))
        << "each job ends with the status request";
    impressora.abrirGaveta();
    EXPECT_EQ(receptor.recebido(2), hexBytes("[1b]p[00][19][fa][10][04][04]"));
}

// A network printer that takes the bytes but prints nothing is a printing failure, told in
// Portuguese within seconds; the system's own text is kept for the log.
TEST(PortaTest, NetworkPrinterThatDoesNotConfirmTheJobFails)
{
    enum class Falha { Nenhuma, Recusa, Silencio, Queda, SemPapel };
    const struct {
        const char* nome;
        Falha falha;
        const char* texto;  // after "(tcp:127.0.0.1:PORT): "
        std::chrono::milliseconds minimo;
    } casos[] = {
        {"printer that answers with paper", Falha::Nenhuma, nullptr, 0ms},
        {"printer switched off after the activation", Falha::Recusa, "Impressora não encontrada|conexão recusada.", 0ms},
        {"printer that takes the connection and never reads", Falha::Silencio, "Erro ao imprimir|a impressora não respondeu.", 2000ms},
        {"printer that drops the link in the middle of the job", Falha::Queda, "Erro ao imprimir|a impressora encerrou a conexão.", 0ms},
        {"printer out of paper", Falha::SemPapel, "Erro ao imprimir|sem papel.", 0ms},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto receptor = std::make_unique<qv::test::ReceptorTcp>(c.falha != Falha::Silencio);
        const QString porta = u"tcp:127.0.0.1:%1"_s.arg(receptor->porta());
        Impressora impressora;
        impressora.setModelo(Modelo::Epson);
        impressora.setPorta(porta);
        impressora.ativar();
        if (c.falha == Falha::Recusa) receptor.reset();
        if (c.falha == Falha::Queda) receptor->cairApos(40);
        if (c.falha == Falha::SemPapel) receptor->semPapel(true);
        const QString recibo = u"</zera>"_s + u"</ae>Placa: ABC1D23</lf>"_s.repeated(20) + u"</corte_parcial>"_s;
        const auto inicio = std::chrono::steady_clock::now();
        if (!c.texto) {
            EXPECT_NO_THROW(impressora.imprimir(recibo));
            continue;
        }
        try {
            impressora.imprimir(recibo);
            ADD_FAILURE() << "the job was taken for printed";
        } catch (const ErroImpressora& e) {
            const QStringList partes = QString::fromUtf8(c.texto).split(u'|');
            EXPECT_EQ(e.texto(), u"%1 (%2): %3"_s.arg(partes[0], porta, partes[1]));
            if (c.falha == Falha::Recusa) {
                EXPECT_EQ(e.detalhe(), u"Impressora não encontrada (%1): %2"_s.arg(porta, QString::fromLocal8Bit(std::strerror(ECONNREFUSED))));
            }
        }
        const auto tempo = std::chrono::steady_clock::now() - inicio;
        EXPECT_GE(tempo, c.minimo);
        EXPECT_LT(tempo, 4s) << "told within seconds";
        EXPECT_TRUE(impressora.ativo()) << "the next job tries again";
    }
}

// A printer that cannot answer the status request keeps printing when it is not asked.
TEST(PortaTest, PrinterNotAskedForItsStatusPrintsUnconfirmed)
{
    qv::test::ReceptorTcp mudo(false);
    Impressora impressora;
    impressora.setModelo(Modelo::Epson);
    impressora.setLimites({3000ms, 5000ms, 0ms});
    impressora.setPorta(u"tcp:127.0.0.1:%1"_s.arg(mudo.porta()));
    impressora.ativar();
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(impressora.imprimir(u"</ae>UM</lf>"_s));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 1s);
}

TEST(PortaTest, MissingDeviceIsToldInPortuguese)
{
    Impressora impressora;
    impressora.setPorta(u"/dev/impressora_inexistente"_s);
    try {
        impressora.ativar();
        FAIL() << "a missing device was activated";
    } catch (const ErroImpressora& e) {
        EXPECT_EQ(e.texto(), u"Erro ao abrir a impressora (/dev/impressora_inexistente): dispositivo não encontrado."_s);
        EXPECT_EQ(e.detalhe(), u"Erro ao abrir a impressora (/dev/impressora_inexistente): %1"_s.arg(
                                   QString::fromLocal8Bit(std::strerror(ENOENT))));
    }
}

TEST(PortaTest, UnreachableTcpPortFailsAtActivation)
{
    quint16 livre = 0;
    {
        qv::test::ReceptorTcp temporario;
        livre = temporario.porta();
    }
    Impressora impressora;
    impressora.setPorta(u"tcp:127.0.0.1:%1"_s.arg(livre));
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_THROW(impressora.ativar(), ErroImpressora);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
    EXPECT_FALSE(impressora.ativo());
}

TEST(PortaTest, PrinterThatStopsReadingEndsTheJobAtTheWriteLimit)
{
    qv::test::ReceptorTcp parado(false);
    auto porta = abrirPorta(u"tcp:127.0.0.1:%1"_s.arg(parado.porta()), {1000ms, 300ms});
    const QByteArray grande(32 * 1024 * 1024, 'x');
    const auto inicio = std::chrono::steady_clock::now();
    try {
        porta->escrever(grande);
        FAIL() << "a stuck printer took 32 MB";
    } catch (const ErroImpressora& e) {
        EXPECT_TRUE(e.texto().startsWith(u"Tempo esgotado"_s)) << e.texto().toStdString();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
}

// A slow printer that keeps taking bytes finishes a job longer than the write limit.
TEST(PortaTest, SlowPrinterThatKeepsTakingBytesFinishesTheJob)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(u"lenta"_s));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const int leitor = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(leitor, 0);
    ::fcntl(leitor, F_SETPIPE_SZ, 4096);
    auto porta = abrirPorta(QString::fromLocal8Bit(fifo), {1000ms, 100ms});
    QByteArray lido;
    std::thread impressora([&] {
        char buf[4096];
        for (;;) {
            pollfd p{leitor, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            const ssize_t n = ::read(leitor, buf, sizeof buf);
            if (n <= 0) break;
            lido.append(buf, n);
            std::this_thread::sleep_for(20ms);
        }
    });
    const QByteArray job(200 * 1024, 'x');
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(porta->escrever(job));
    EXPECT_NO_THROW(porta->concluir());
    porta.reset();
    impressora.join();
    ::close(leitor);
    EXPECT_GT(std::chrono::steady_clock::now() - inicio, 300ms) << "the job outlasted the write limit";
    EXPECT_EQ(lido.size(), job.size());
}

// A serial printer: the far end of a pseudo-terminal stands for the printer.
TEST(PortaTest, SerialDeviceIsSetTo9600Raw8N1)
{
    const int mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(mestre, 0);
    ASSERT_EQ(::grantpt(mestre), 0);
    ASSERT_EQ(::unlockpt(mestre), 0);
    const QString escravo = QString::fromLocal8Bit(::ptsname(mestre));
    // Keep the device open so that its settings can be read after the job closes it.
    const int observador = ::open(::ptsname(mestre), O_RDWR | O_NOCTTY);
    ASSERT_GE(observador, 0);

    Impressora impressora;
    impressora.setModelo(Modelo::Epson);
    impressora.setPorta(escravo);
    impressora.ativar();
    // The printer's side answers the status request once it has read it.
    QByteArray lido;
    std::thread responder([&] {
        char buf[64];
        while (!lido.endsWith(hexBytes("[10][04][04]"))) {
            pollfd p{mestre, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0) return;
            const ssize_t n = ::read(mestre, buf, sizeof buf);
            if (n <= 0) return;
            lido.append(buf, n);
        }
        if (::write(mestre, "\x12", 1) != 1) lido += "(no answer written)";
    });
    EXPECT_NO_THROW(impressora.imprimir(u"A\nB</lf>"_s));
    responder.join();

    termios t{};
    ASSERT_EQ(::tcgetattr(observador, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B9600);
    EXPECT_EQ(::cfgetispeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_oflag & OPOST) << "no LF to CR LF translation";

    EXPECT_EQ(lido, hexBytes("A\nB\n[10][04][04]")) << "the template's line feed and the tag's go out as they are, no CR added";

    // A device that answers nothing did not print: told after the answer's limit.
    impressora.setLimites({3000ms, 5000ms, 500ms});
    impressora.ativar();
    const auto inicio = std::chrono::steady_clock::now();
    try {
        impressora.imprimir(u"C</lf>"_s);
        ADD_FAILURE() << "an unconfirmed job on a device that can answer";
    } catch (const ErroImpressora& e) {
        EXPECT_EQ(e.texto(), u"Erro ao imprimir (%1): a impressora não respondeu."_s.arg(escravo));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
    ::close(observador);
    ::close(mestre);
}

TEST(PortaTest, CupsQueueTakesARawJob)
{
    qv::test::ServidorCups cups;
    if (!cups.indisponivel().isEmpty()) GTEST_SKIP() << cups.indisponivel().toStdString();
    Impressora impressora;
    impressora.setModelo(Modelo::Epson);
    impressora.setPorta(qv::test::ServidorCups::fila());
    impressora.ativar();
    impressora.imprimir(u"</zera></ce>Olá</lf>"_s);
    auto porta = abrirFilaCups(qv::test::ServidorCups::fila(), LimitesTempo{}, u"Minha impressão"_s);
    porta->escrever(hexBytes("[1b]@TESTE\n"));
    porta->concluir();

    const auto trabalhos = cups.trabalhos();
    ASSERT_EQ(trabalhos.size(), 2u);
    EXPECT_EQ(trabalhos[0].dados, hexBytes("[1b]@[1b]t[10][1b]a[01]Ol[e1]\n"));
    EXPECT_EQ(trabalhos[0].formato, u"application/vnd.cups-raw"_s);
    EXPECT_EQ(trabalhos[1].titulo, u"Minha impressão"_s);
    EXPECT_EQ(trabalhos[1].dados, hexBytes("[1b]@TESTE\n"));
}

// With or without a print server, a queue that is not there fails in time.
TEST(PortaTest, MissingCupsQueueIsNotFound)
{
    qv::test::ServidorCups cups;
    Impressora impressora;
    impressora.setPorta(u"FilaQueNaoExiste"_s);
    impressora.setLimites({1000ms, 1000ms});
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_THROW(impressora.ativar(), ErroImpressora);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);
    EXPECT_FALSE(impressora.ativo());
}

}  // namespace
