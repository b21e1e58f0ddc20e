// The equipment service's shell: the loader's passes over ACS_EQUIPAMENTO with a test driver,
// and the daemon itself run as a child process in a test installation against the server.
#include "core/un_funcoes.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/svc/systemd_unit.h"
#include "service/un_AtualizaEquipamento.h"
#include "service/un_srv_quadrivo_acesso.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/fake_access_tables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The one model the loader tests register a driver for; rows with kModeloSemDriver have no entry
// in that table and are logged as errors.
constexpr std::int64_t kModeloTeste = 90;
constexpr std::int64_t kModeloSemDriver = 8;

// A driver that only cycles, counting the threads that run.
class CyclingDriver final : public TQVPEquipamento {
public:
    explicit CyclingDriver(const TAmbienteServico& ambiente)
        : TQVPEquipamento(ambiente, std::make_unique<qv::TQVPEquipParams>())
    {
    }
    // The thread is stopped and awaited here and not left to the base class: once this destructor
    // is done, the overrides of Execute() and ciclo() no longer exist for a thread still calling
    // them.
    ~CyclingDriver() override
    {
        Terminate();
        aguardarFim(10s);
    }

    // Shared by all drivers of the class and not reset between tests. running falls back as
    // threads end, but cycles only grows, so a test compares it with a value read beforehand.
    static inline std::atomic<int> running{0};
    static inline std::atomic<int> cycles{0};

protected:
    void DoSetParams() override {}
    void Execute() override
    {
        ++running;
        // Returns when the base class ends its loop, so running counts threads that are really
        // inside it.
        TQVPEquipamento::Execute();
        --running;
    }
    void ciclo() override
    {
        ++cycles;
        // A long pause: the stop must cut it short.
        if (!pausar(60s)) return;
    }
};

// A driver whose cycle does not look at the stop: a blocking call that does not return.
class StuckDriver final : public TQVPEquipamento {
public:
    explicit StuckDriver(const TAmbienteServico& ambiente)
        : TQVPEquipamento(ambiente, std::make_unique<qv::TQVPEquipParams>())
    {
    }
    // Ends the thread while this class's overrides still exist. With a cycle that ignores the
    // stop, this is where the time limit set by the test takes effect.
    ~StuckDriver() override { finalizarThread(); }

    // Written by the driver's thread and polled by the test's thread, hence atomic.
    std::atomic<bool> inCycle{false};

protected:
    void DoSetParams() override {}
    void ciclo() override
    {
        // Set before the sleep, so that whoever sees it knows the thread is in, or about to enter,
        // the blocking call.
        inCycle = true;
        // Far longer than the 300 ms limit of the test, and nothing in it reacts to a stop.
        std::this_thread::sleep_for(20s);
    }
};

// Builds a parameter set as stored in TX_PARAMS: a heading line, then one name and value per line,
// parted by a tab and ended by CR LF. One line "NU_PORTASERVICO", tab, "0" gives two lines in all.
QString paramsText(const QStringList& lines)
{
    return QStringLiteral("nm_param\tvl_param\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Test drivers open no command port.
const QString kSemPorta = paramsText({"NU_PORTASERVICO\t0"});

int occurrences(const QString& text, const QString& part)
{
    return static_cast<int>(text.count(part));
}

// Runs in a transaction of its own and commits, so that the loader's separate connection can see
// the change at its next pass.
void execute(qv::fb::Database& db, const QString& sql)
{
    qv::fb::Transaction transaction(db);
    qv::fb::Statement(transaction, sql).execute();
    transaction.commit();
}

// ---- the loader, in process -------------------------------------------------------------------

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PATH belongs to the whole process. It is saved before the service objects are built and
        // put back in TearDown(), so a change to it does not reach the next test.
        savedPath = qgetenv("PATH");
        qv::test::createAccessTables(database.database());
        // The settings file has to exist before banco connects, as it tells where the temporary
        // database is.
        installation.writeDatabaseIni(database.connectionString(), database.credentials());
        funcoes = std::make_unique<TFuncoes>(qv::AppIdentity{"RQ57", "Quadrivo", installation.binFolder()});
        ambiente = std::make_unique<TAmbienteServico>(
            TAmbienteServico{*funcoes, installation.confFolder(), "RQ57", "Quadrivo", {}});
        banco = std::make_unique<TBancoEquipamento>(*ambiente);
        ASSERT_TRUE(banco->conectar());
        // Maps a model to the function that makes its driver. A model without an entry is how the
        // "no driver" rows come about.
        TTabelaDrivers drivers{{kModeloTeste, [](const TAmbienteServico& a) { return std::make_unique<CyclingDriver>(a); }}};
        loader = std::make_unique<TAtualizaEquipamento>(*ambiente, drivers);
    }

    void TearDown() override
    {
        // The loader goes first: its drivers were made with ambiente, and its passes work on
        // banco's connection.
        loader.reset();
        banco.reset();
        qputenv("PATH", savedPath);
    }

    // One pass over the equipment table in the test's own thread, on the service's connection;
    // db() below is the test's separate one.
    void pass() { loader->Atualizar(banco->db(), 1); }
    qv::fb::Database& db() { return database.database(); }

    // Members are destroyed in reverse order, so the database and the installation outlast the
    // objects built on them.
    qv::test::TempDatabase database;
    qv::test::TestInstallation installation;
    QByteArray savedPath;
    std::unique_ptr<TFuncoes> funcoes;
    std::unique_ptr<TAmbienteServico> ambiente;
    std::unique_ptr<TBancoEquipamento> banco;
    std::unique_ptr<TAtualizaEquipamento> loader;
};

TEST_F(LoaderTest, StartsOneDriverPerActiveRowAndLogsRowsWithoutOneOnce)
{
    qv::test::addEquipment(db(), "Entrada A", kModeloTeste, true, kSemPorta);
    qv::test::addEquipment(db(), "Entrada B", kModeloTeste, true, kSemPorta);
    qv::test::addEquipment(db(), "Inativa", kModeloTeste, false, kSemPorta);
    qv::test::addEquipment(db(), "Modelo oito", kModeloSemDriver, true);
    // The port is not a number, so this row has a driver but its parameters are refused. Its ID is
    // kept to mend it later.
    const auto bad = qv::test::addEquipment(db(), "Parametros ruins", kModeloTeste, true,
                                            paramsText({"NU_PORTASERVICO\tseis mil"}));
    pass();
    // The second pass must neither start the same drivers again nor repeat the error lines.
    pass();

    // Names in row order, each followed by a CR, the last one too. Rows without a running driver
    // do not appear.
    EXPECT_EQ(loader->getListaServico(), "Entrada A\rEntrada B\r");
    // The refused set starts no thread.
    EXPECT_TRUE(qv::test::waitUntil([] { return CyclingDriver::running == 2; }, 3s));
    // The wait above ends as soon as two threads run; this pause gives a wrongly started third one
    // time to show.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(CyclingDriver::running, 2);
    const QString log = installation.logText();
    EXPECT_EQ(occurrences(log, "Equipamento registrado: Entrada A"), 1);
    EXPECT_EQ(occurrences(log, "Erro ao registar o equipamento: Modelo oito"), 1);
    EXPECT_EQ(occurrences(log, "Erro ao registar o equipamento: Parametros ruins"), 1);
    EXPECT_FALSE(log.contains("Inativa"));
    // One start line and one end line for each of the two passes, whatever the number of rows.
    EXPECT_EQ(qv::test::countAccessLog(db(), "Iniciando atualização do equipamento."), 2);
    EXPECT_EQ(qv::test::countAccessLog(db(), "Equipamento atualizada."), 2);

    // A row added later, and the bad row once mended, are started at the next pass.
    qv::test::addEquipment(db(), "Entrada C", kModeloTeste, true, kSemPorta);
    execute(db(), QStringLiteral("update ACS_EQUIPAMENTO set TX_PARAMS = '%1' where ID = %2").arg(kSemPorta).arg(bad));
    pass();
    // The mended row comes before "Entrada C" although both start in this pass: it was added to
    // the table earlier.
    EXPECT_EQ(loader->getListaServico(), "Entrada A\rEntrada B\rParametros ruins\rEntrada C\r");
    // Positions count from 0 and cover started drivers only: Entrada A is 0, Entrada B is 1, and
    // "Modelo oito" takes no place.
    EXPECT_EQ(loader->indiceEquipamento(QString::number(bad)), 2);
    EXPECT_TRUE(qv::test::waitUntil([] { return CyclingDriver::running == 4; }, 3s));
}

TEST_F(LoaderTest, StopCutsTheDriversWaitsShortAndJoinsThem)
{
    qv::test::addEquipment(db(), "Entrada A", kModeloTeste, true, kSemPorta);
    qv::test::addEquipment(db(), "Entrada B", kModeloTeste, true, kSemPorta);
    // The counter carries over from earlier tests, so the wait below looks for two more than this
    // value.
    const int cycles = CyclingDriver::cycles;
    pass();
    // Both drivers have entered their first cycle and are at, or just before, the 60 s pause the
    // stop has to interrupt.
    ASSERT_TRUE(qv::test::waitUntil([&] { return CyclingDriver::cycles == cycles + 2; }, 3s));

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(loader->Finalizar(5s), 0);
    EXPECT_LT(clock.elapsed(), 2000) << "the drivers' minute-long pauses were not cut short";
    EXPECT_EQ(loader->getListaServico(), "");
    // Checked without waiting: the threads must already have ended when Finalizar() returns.
    EXPECT_EQ(CyclingDriver::running, 0);
}

TEST_F(LoaderTest, ADriverThatDoesNotEndInTimeEndsTheProcessWithItsStatusInsteadOfWaiting)
{
    // EXPECT_EXIT runs this in a child process, since the expected result is that the process
    // itself ends. The limit and the parameters are set before the thread is started, and the wait
    // makes sure the driver is inside its blocking call.
    const auto stuck = [this] {
        auto driver = std::make_unique<StuckDriver>(*ambiente);
        driver->setNomeEquipamento(QStringLiteral("Preso"));
        driver->setLimiteFim(300ms);
        driver->carregarParams(kSemPorta);
        driver->setIniciar(true);
        qv::test::waitUntil([&] { return driver->inCycle.load(); }, 5s);
        // Destroying the driver asks the thread to stop and waits up to 300 ms. The process should
        // exit here; if the call returned, the exit check would fail.
        driver.reset();
    };
    EXPECT_EXIT(stuck(), ::testing::ExitedWithCode(kSaidaEquipamentoNaoTerminou), "");
    // The child wrote this line to the installation's log file, which the parent can read after
    // the child is gone.
    EXPECT_TRUE(qv::test::waitUntil([&] { return installation.logText().contains("Preso não terminou em 300 ms"); }, 2s));
}

// The command port settings the installation gives once its CONFIG.INI holds these lines.
TConfigPortaServico configComando(qv::test::TestInstallation& installation, const QStringList& linhas)
{
    const QByteArray savedPath = qgetenv("PATH");
    installation.writeConfig(linhas);
    // Built after writeConfig(), so that the settings read through it include these lines.
    const TFuncoes funcoes(qv::AppIdentity{"RQ57", "Quadrivo", installation.binFolder()});
    const TConfigPortaServico config = lerConfigPortaServico(funcoes);
    qputenv("PATH", savedPath);
    return config;
}

TEST(ServiceSettingsTest, ReadsTheCommandPortSettingsAndKeepsDefaultsForBadValues)
{
    qv::test::TestInstallation installation;
    // The host list mixes both separators and stray blanks and has one entry that is no address.
    // The idle time is left out on purpose, to see its default.
    const TConfigPortaServico config = configComando(
        installation, {"[SVRACESSO]", "HOSTSPERMITIDOS=10.0.0.0/8, 192.168.1.5 ; nada", "MAXCONEXOES=0",
                       "MAXCONEXOESLEITORAS=40", "MAXBYTESCOMANDO=32"});

    struct Case {
        const char* address;
        bool allowed;
    };
    // An IPv4 address written in IPv6 form must match the IPv4 range. Loopback is refused because
    // the list does not name it: there is no hidden exception for it.
    for (const Case c : {Case{"10.1.2.3", true}, Case{"::ffff:10.1.2.3", true}, Case{"192.168.1.5", true},
                         Case{"192.168.1.6", false}, Case{"127.0.0.1", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(config.hostsPermitidos.allows(QHostAddress(QString::fromLatin1(c.address))), c.allowed);
    }
    // Zero connections is not accepted and the default of 8 stays; 40 and 32 are valid and are
    // taken as given.
    EXPECT_EQ(config.limites.maxConnections, 8);
    EXPECT_EQ(config.maxConexoesLeitoras, 40);
    EXPECT_EQ(config.limites.maxCommandBytes, 32);
    // Not set in the file, so this is the default.
    EXPECT_EQ(config.limites.idleTimeout, 600s);
    const QString log = installation.logText();
    // A bad entry is logged and skipped, while the entries around it keep working.
    EXPECT_TRUE(log.contains("nada"));
    EXPECT_TRUE(log.contains("MAXCONEXOES"));
}

TEST(ServiceSettingsTest, LimitsTooLargeForTheirCountersAreTakenAsTheMost)
{
    qv::test::TestInstallation installation;
    // Seconds past 2^31 ms wrap the idle timer; bytes past 2^63 overflow the count.
    const TConfigPortaServico config = configComando(installation, {"[SVRACESSO]", "MAXCONEXOES=99999999999",
                                                                    "MAXCONEXOESLEITORAS=99999999999",
                                                                    "MAXBYTESCOMANDO=9223372036854775807",
                                                                    "TEMPOOCIOSO=4294967296"});

    EXPECT_EQ(config.limites.maxConnections, 1024);
    EXPECT_EQ(config.maxConexoesLeitoras, 1024);
    EXPECT_EQ(config.limites.maxCommandBytes, 64 * 1024);
    // Unlike a bad value, one that is too large becomes the highest allowed and not the default.
    // 24 hours are 86,400,000 ms, well below 2^31.
    EXPECT_EQ(config.limites.idleTimeout, std::chrono::hours(24));
}

// ---- the daemon, as a child process -----------------------------------------------------------

class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString program = qv::test::builtProgram("srv_quadrivo");
        // A fatal failure in SetUp() keeps the test body from running, so a missing program gives
        // this message and not a later, less clear one.
        if (!QFileInfo(program).isExecutable()) GTEST_FAIL() << "build srv_quadrivo first: " << program.toStdString();
        installation = std::make_unique<qv::test::TestInstallation>(program);
        // Short passes, 300 ms apart, let the tests below see several of them within their waits.
        environment.insert("QUADRIVO_SRV_INTERVALO_MS", "300");
    }

    QString log() const { return installation->logText(); }

    std::unique_ptr<qv::test::TestInstallation> installation;
    QProcessEnvironment environment;
};

TEST_F(DaemonTest, LoadsActiveRowsPicksUpNewOnesAndStopsOnSigterm)
{
    qv::test::TempDatabase database;
    qv::test::createAccessTables(database.database());
    installation->writeDatabaseIni(database.connectionString(), database.credentials());
    // The daemon has no driver for this model. The error it logs for each row is the sign the test
    // uses to know that the row was read.
    qv::test::addEquipment(database.database(), "Totem 1", kModeloSemDriver, true);
    qv::test::addEquipment(database.database(), "Totem 2", kModeloSemDriver, true);
    qv::test::addEquipment(database.database(), "Totem parado", kModeloSemDriver, false);

    qv::test::DaemonProcess daemon(*installation, {}, environment);
    ASSERT_TRUE(qv::test::waitUntil([&] { return log().contains("Erro ao registar o equipamento: Totem 2"); }, 15s))
        << daemon.output().toStdString();
    // Added while the daemon runs, so it can be found only by a later pass.
    qv::test::addEquipment(database.database(), "Totem 3", kModeloSemDriver, true);
    ASSERT_TRUE(qv::test::waitUntil([&] { return log().contains("Erro ao registar o equipamento: Totem 3"); }, 10s));
    // Waits for at least four finished passes, so that the "once" checks further down cover
    // repeated passes.
    ASSERT_TRUE(qv::test::waitUntil(
        [&] { return qv::test::countAccessLog(database.database(), "Equipamento atualizada.") >= 4; }, 10s));

    QElapsedTimer clock;
    clock.start();
    // SIGTERM must lead to an orderly end with exit code 0 within the limit.
    EXPECT_EQ(daemon.terminate(5s), 0) << daemon.output().toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    const QString text = log();
    EXPECT_EQ(occurrences(text, "Erro ao registar o equipamento: Totem 1"), 1);
    EXPECT_FALSE(text.contains("Totem parado"));
    // Index statistics once a day, not at every pass.
    EXPECT_EQ(occurrences(text, "Estatísticas de "), 1) << text.toStdString();
    // The disconnect line and the closing mark have to come last, which shows the shutdown ran to
    // its end and nothing was logged after it.
    EXPECT_TRUE(text.endsWith("Desconectado do banco de dados.\n---\n")) << text.right(300).toStdString();
}

TEST_F(DaemonTest, StartsWithoutTheDatabaseAndConnectsOnceItAnswers)
{
    // A folder the server may write to, the database file not there yet.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // QTemporaryDir gives access to its owner alone, but the database server creates the file
    // under its own account, so the folder is opened to everyone.
    QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
    const QString target = QStringLiteral("127.0.0.1/3050:") + folder.path() + QStringLiteral("/tarde.fdb");
    const auto credentials = qv::test::Credentials::fromEnvironment();
    installation->writeDatabaseIni(target, credentials);

    qv::test::DaemonProcess daemon(*installation, {}, environment);
    ASSERT_TRUE(qv::test::waitUntil([&] { return log().contains("iniciado com sucesso"); }, 10s));
    // At 300 ms per pass, about three attempts fail in this second; the daemon has to outlive
    // them.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(daemon.running()) << daemon.output().toStdString();

    qv::fb::Database database;
    database.setDatabaseName(target);
    database.setParams({"user_name=" + credentials.user, "password=" + credentials.password, "lc_ctype=UTF8"});
    // Creates the file the daemon has been looking for. The tables and the row follow while it is
    // already trying to connect.
    database.createDatabase();
    qv::test::createAccessTables(database);
    qv::test::addEquipment(database, "Chegou depois", kModeloSemDriver, true);
    EXPECT_TRUE(qv::test::waitUntil([&] { return qv::test::countAccessLog(database, "Equipamento atualizada.") > 0; }, 15s))
        << daemon.output().toStdString();
    EXPECT_TRUE(log().contains("Erro ao registar o equipamento: Chegou depois"));

    // The daemon is stopped before the drop, because Firebird refuses to drop a database that
    // others are attached to.
    EXPECT_EQ(daemon.terminate(5s), 0);
    database.dropDatabase();
}

TEST_F(DaemonTest, InstallWritesAUnitThatSystemdAcceptsAndUninstallRemovesIt)
{
    // A folder inside the test installation, so the machine's real units are not touched.
    const QString units = installation->root() + QStringLiteral("/units");
    ASSERT_TRUE(QDir().mkpath(units));
    const QString unit = units + QStringLiteral("/srv_quadrivo_01.service");
    // Runs the program once to its end and returns its exit code; one that hangs is reported after
    // 10 s.
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(installation->program(), arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        return process.exitCode();
    };

    ASSERT_EQ(run({"--install", "--unit-dir", units}), 0);
    QFile file(unit);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const char* line : {"Description=RQ57 Zarezarare - Servidor Quadrivo", "Requires=firebird3.0.service",
                             "After=network.target firebird3.0.service"}) {
        SCOPED_TRACE(line);
        // The line break is part of the search, so a line with anything added at its end does not
        // match.
        EXPECT_TRUE(text.contains(QString::fromUtf8(line) + u'\n'));
    }
    // The path is quoted, which lets systemd read it as one word even if it holds blanks.
    EXPECT_TRUE(text.contains("ExecStart=\"" + installation->program() + "\"\n"));

    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (!analyze.isEmpty()) {
        QProcess verify;
        // Puts the error output into what readAll() returns, so a failed check shows systemd's own
        // message.
        verify.setProcessChannelMode(QProcess::MergedChannels);
        verify.start(analyze, {"verify", unit});
        ASSERT_TRUE(verify.waitForFinished(30000));
        EXPECT_EQ(verify.exitCode(), 0) << verify.readAll().toStdString();
    }

    EXPECT_EQ(run({"--uninstall", "--unit-dir", units}), 0);
    EXPECT_FALSE(QFileInfo::exists(unit));
    // Left to the very end so that installing and uninstalling are checked even without the tool;
    // the skip just marks that systemd did not judge the unit.
    if (analyze.isEmpty()) GTEST_SKIP() << "systemd-analyze not installed: the unit was not verified";
}

TEST(ServiceUnitTest, RefusesWhatAUnitFileCannotCarry)
{
    const qv::svc::UnitSpec good{"srv_quadrivo_01", "RQ57 Zarezarare - Servidor Quadrivo", "/opt/RQ57/Quadrivo/bin/srv_quadrivo",
                                 {"firebird3.0.service"}};
    struct Case {
        const char* name;
        qv::svc::UnitSpec spec;
    };
    // Copies the good spec and changes one field, so each refusal can be traced to that change
    // alone.
    auto with = [&](auto change) {
        qv::svc::UnitSpec spec = good;
        change(spec);
        return spec;
    };
    // A unit file is read line by line, so a line break in the description would begin a new
    // setting. A blank would split one dependency into two, and "../" in the name would place the
    // file in another folder.
    const Case cases[] = {
        {"line break in the description", with([](auto& s) { s.description += "\nExecStartPre=/bin/sh"; })},
        {"relative program path", with([](auto& s) { s.executable = "bin/srv_quadrivo"; })},
        {"path into another folder in the name", with([](auto& s) { s.name = "../srv"; })},
        {"dependency with a blank", with([](auto& s) { s.dependencies = QStringList{"a.service b.service"}; })},
    };
    // The unchanged spec must pass, otherwise the refusals below would prove nothing about the
    // changed fields.
    EXPECT_NO_THROW(qv::svc::unitText(good));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(qv::svc::unitText(c.spec), std::invalid_argument);
    }
}

}  // namespace
