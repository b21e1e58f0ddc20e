// The command port of an equipment thread over loopback: the texts it acts on, the ones it
// ignores, a command split by TCP, and the guards on who may connect and how much they send.
#include "core/un_funcoes.h"
#include "service/un_QVPEquipamento.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/fake_access_tables.h"

#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A driver that counts what the port asks of it; the clock can be left out, as a driver
// that lacks the operation.
class RecordingDriver final : public TQVPEquipamento {
public:
    RecordingDriver(const TAmbienteServico& ambiente, bool withClock = true)
        : TQVPEquipamento(ambiente, std::make_unique<qv::TQVPEquipParams>()), m_withClock(withClock)
    {
    }
    ~RecordingDriver() override
    {
        Terminate();
        aguardarFim(10s);
    }

    void liberar() override { ++releases; }
    void negar(const QString& mensagem, const QString& codigo) override
    {
        if (mensagem == u"Acesso negado" && codigo == u"1") ++denials;
    }
    void atualizarDataHora() override
    {
        if (!m_withClock) TQVPEquipamento::atualizarDataHora();
        ++clocks;
    }

    std::atomic<int> releases{0};
    std::atomic<int> denials{0};
    std::atomic<int> clocks{0};
    std::atomic<int> cycles{0};

protected:
    void DoSetParams() override {}
    void ciclo() override
    {
        ++cycles;
        pausar(20ms);
    }

private:
    bool m_withClock;
};

class CommandPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qv::test::ensureCoreApplication(); }

    void SetUp() override
    {
        savedPath = qgetenv("PATH");
        qv::test::createAccessTables(database.database());
        installation.writeDatabaseIni(database.connectionString(), database.credentials());
        funcoes = std::make_unique<TFuncoes>(qv::AppIdentity{"RQ57", "Quadrivo", installation.binFolder()});
        config.limites.restTimeout = 300ms;
    }

    void TearDown() override
    {
        drivers.clear();
        qputenv("PATH", savedPath);
    }

    // A driver named `name` started with its command port on `port`, or, with `anyFreePort`,
    // on a free port the system gives when `port` is positive.
    RecordingDriver& start(const QString& name, int port, bool withClock = true, bool anyFreePort = true)
    {
        std::unique_ptr<TAmbienteServico>& ambiente = anyFreePort ? ambienteLivre : ambienteFixo;
        if (!ambiente) {
            TConfigPortaServico porta = config;
            porta.portaLivreQualquer = anyFreePort;
            ambiente = std::make_unique<TAmbienteServico>(
                TAmbienteServico{*funcoes, installation.confFolder(), "RQ57", "Quadrivo", porta});
        }
        auto driver = std::make_unique<RecordingDriver>(*ambiente, withClock);
        driver->setNomeEquipamento(name);
        driver->Params().setPortaServico(port);
        driver->setIniciar(true);
        drivers.push_back(std::move(driver));
        return *drivers.back();
    }

    bool listening(const QString& name)
    {
        return qv::test::waitUntil(
            [&] { return qv::test::countAccessLog(database.database(), "Servidor do equipamento " + name + " iniciado.") > 0; },
            5s);
    }

    // A client connected to the port, from `source` when given.
    static std::unique_ptr<QTcpSocket> connect(quint16 port, const QString& source = {})
    {
        auto socket = std::make_unique<QTcpSocket>();
        if (!source.isEmpty()) socket->bind(QHostAddress(source));
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket->waitForConnected(3000));
        return socket;
    }

    static void send(QTcpSocket& socket, const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
    }

    static bool closedByServer(QTcpSocket& socket, int ms = 3000)
    {
        return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(ms);
    }

    qv::test::TempDatabase database;
    qv::test::TestInstallation installation;
    QByteArray savedPath;
    std::unique_ptr<TFuncoes> funcoes;
    TConfigPortaServico config;
    std::unique_ptr<TAmbienteServico> ambienteLivre;
    std::unique_ptr<TAmbienteServico> ambienteFixo;
    std::vector<std::unique_ptr<RecordingDriver>> drivers;
};

TEST_F(CommandPortTest, ActsOnTheCommandAtTheStartOfWhatArrivedTogether)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> writes;  // 50 ms apart
        int releases;
        int denials;
        int clocks;
    };
    const Case cases[] = {
        {"release", {"ACS-LIBERAR"}, 1, 0, 0},
        {"deny", {"ACS-NEGAR"}, 0, 1, 0},
        {"clock", {"ACS-ATU-DATAHORA"}, 0, 0, 1},
        {"two releases arriving together are one", {"ACS-LIBERARACS-LIBERAR"}, 1, 0, 0},
        {"release split by TCP", {"ACS-LIB", "ERAR"}, 1, 0, 0},
        {"clock split after its prefix", {"ACS", "-ATU-DATAHORA"}, 0, 0, 1},
        {"release with a line end", {"ACS-LIBERAR\r\n"}, 1, 0, 0},
        {"lower case", {"acs-liberar"}, 0, 0, 0},
        {"leading blank", {" ACS-LIBERAR"}, 0, 0, 0},
        {"prefix alone", {"ACS"}, 0, 0, 0},
        {"beginning of a command that never ends", {"ACS-LIBER"}, 0, 0, 0},
    };
    RecordingDriver& driver = start("Cancela 1", 1);
    ASSERT_TRUE(listening("Cancela 1"));
    const quint16 port = driver.PortaServicoAberta();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int releases = driver.releases, denials = driver.denials, clocks = driver.clocks;
        auto client = connect(port);
        for (const QByteArray& bytes : c.writes) {
            send(*client, bytes);
            QThread::msleep(50);
        }
        const auto done = [&] {
            return driver.releases - releases == c.releases && driver.denials - denials == c.denials
                   && driver.clocks - clocks == c.clocks;
        };
        // Long enough for a partial command to be given up and taken as it stands.
        qv::test::waitUntil([&] { return done() && (c.releases + c.denials + c.clocks) > 0; }, 1000ms);
        EXPECT_EQ(driver.releases - releases, c.releases);
        EXPECT_EQ(driver.denials - denials, c.denials);
        EXPECT_EQ(driver.clocks - clocks, c.clocks);
        EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState) << "the port keeps the connection";
    }
    EXPECT_TRUE(qv::test::waitUntil(
        [&] {
            return qv::test::countAccessLog(database.database(),
                                            "Comando ACS-LIBERAR de 127.0.0.1 para o equipamento Cancela 1.")
                   == 4;
        },
        3s));
}

TEST_F(CommandPortTest, ServesOnlyAllowedPeersWithinTheLimits)
{
    config.limites.maxConnections = 2;
    config.limites.maxCommandBytes = 64;
    RecordingDriver& driver = start("Cancela 2", 1);
    ASSERT_TRUE(listening("Cancela 2"));
    const quint16 port = driver.PortaServicoAberta();

    {
        SCOPED_TRACE("peer outside the allowed list");
        auto stranger = connect(port, "127.0.0.2");
        send(*stranger, "ACS-LIBERAR");
        EXPECT_TRUE(closedByServer(*stranger));
        EXPECT_TRUE(qv::test::waitUntil([&] { return installation.logText().contains("127.0.0.2"); }, 2s));
    }
    {
        SCOPED_TRACE("command longer than allowed");
        auto client = connect(port);
        send(*client, "ACS-LIBERAR" + QByteArray(100, 'x'));
        EXPECT_TRUE(closedByServer(*client));
    }
    EXPECT_EQ(driver.releases, 0);
    {
        SCOPED_TRACE("connection above the cap");
        auto first = connect(port);
        auto second = connect(port);
        auto third = connect(port);
        EXPECT_TRUE(closedByServer(*third));
        send(*second, "ACS-LIBERAR");
        EXPECT_TRUE(qv::test::waitUntil([&] { return driver.releases == 1; }, 2s));
        EXPECT_EQ(first->state(), QAbstractSocket::ConnectedState);
    }
}

TEST_F(CommandPortTest, ClosesIdleConnectionsAndThoseAskingForWhatTheDriverLacks)
{
    config.limites.idleTimeout = 300ms;
    RecordingDriver& driver = start("Cancela 3", 1, /*withClock=*/false);
    ASSERT_TRUE(listening("Cancela 3"));
    const quint16 port = driver.PortaServicoAberta();

    auto idle = connect(port);
    EXPECT_TRUE(closedByServer(*idle));

    auto refused = connect(port);
    send(*refused, "ACS-ATU-DATAHORA");
    EXPECT_TRUE(closedByServer(*refused));
    EXPECT_EQ(driver.clocks, 0);

    // The equipment's thread goes on and the port still serves.
    const int cycles = driver.cycles;
    EXPECT_TRUE(qv::test::waitUntil([&] { return driver.cycles > cycles; }, 2s));
    auto client = connect(port);
    send(*client, "ACS-LIBERAR");
    EXPECT_TRUE(qv::test::waitUntil([&] { return driver.releases == 1; }, 2s));
}

TEST_F(CommandPortTest, OpensNoPortWithoutAPositiveServicePort)
{
    for (const int port : {0, -1}) {
        SCOPED_TRACE(port);
        const QString name = QStringLiteral("Sem porta %1").arg(port);
        RecordingDriver& driver = start(name, port);
        EXPECT_TRUE(qv::test::waitUntil([&] { return driver.cycles > 3; }, 2s));
        EXPECT_EQ(qv::test::countAccessLogLike(database.database(), name), 0);
    }
}

TEST_F(CommandPortTest, PortTakenIsLoggedOnceAndTheDriverOpensItWhenFreed)
{
    const RecordingDriver& first = start("Primeira", 1);
    ASSERT_TRUE(listening("Primeira"));
    const quint16 port = first.PortaServicoAberta();

    RecordingDriver& second = start("Segunda", port, /*withClock=*/true, /*anyFreePort=*/false);
    ASSERT_TRUE(qv::test::waitUntil([&] { return second.cycles > 20; }, 5s));
    EXPECT_EQ(qv::test::countAccessLogLike(database.database(), "Erro ao inicia Servidor do equipamento Segunda."), 1);

    drivers.front().reset();
    ASSERT_TRUE(listening("Segunda"));
    EXPECT_EQ(qv::test::countAccessLogLike(database.database(), "Erro ao inicia Servidor do equipamento Segunda."), 1);
    auto client = connect(port);
    send(*client, "ACS-LIBERAR");
    EXPECT_TRUE(qv::test::waitUntil([&] { return second.releases == 1; }, 2s));
}

}  // namespace
