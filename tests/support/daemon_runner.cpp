/*
 * Sets up a private folder tree for one program, starts the program there as a child process and
 * gives tests ways to watch it. A TestInstallation comes first: it writes the ini files, copies
 * the program and points QUADRIVO_REGISTRY of this process at its own file. A DaemonProcess then
 * starts that copy and inherits the variable, so the installation must exist before it and outlive
 * it. The waiting helpers read the process's state from outside by polling.
 */
#include "tests/support/daemon_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <filesystem>
#include <stdexcept>

#include <signal.h>

namespace qv::test {

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    file.write(bytes);
}

// The last line gets an ending too, and an empty list gives no bytes, which is how the constructor
// makes an empty CONFIG.INI.
QByteArray crlf(const QStringList& lines)
{
    QByteArray text;
    for (const QString& line : lines) text += line.toUtf8() + "\r\n";
    return text;
}

// CPU time (user + system, in ticks) the process has used so far; -1 when it is gone.
long long cpuTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    // The fields after the command name, which ends with the last ')'.
    const QByteArray text = stat.readAll();
    // The command name may hold spaces and parentheses, so counting starts after its end: for "7
    // (a) b) S 1 ..." the skip of two leaves "S 1 ...", with the state as fields[0] and the user
    // and system ticks as fields[11] and fields[12].
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

}  // namespace

bool processIdle(qint64 pid, std::chrono::milliseconds span)
{
    const long long before = cpuTime(pid);
    QThread::msleep(static_cast<unsigned long>(span.count()));
    // Without the check on the first reading, a process already gone would give -1 twice and pass
    // for idle.
    return before >= 0 && cpuTime(pid) == before;
}

void ensureCoreApplication()
{
    if (QCoreApplication::instance()) return;
    // QCoreApplication keeps references to argc and argv, so they are static like the application
    // itself.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

QString builtProgram(const QString& name)
{
    const QString fromEnv = qEnvironmentVariable("QUADRIVO_TEST_APPS_DIR");
    if (!fromEnv.isEmpty()) return fromEnv + u'/' + name;
    std::error_code ec;
    // The link gives the test executable's own path whatever the current folder is: /b/tests/t
    // leads to /b/tests/../apps/name, cleaned to /b/apps/name.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const QString testFolder = QString::fromStdString(exe.parent_path().string());
    return QDir::cleanPath(testFolder + QStringLiteral("/../apps/") + name);
}

TestInstallation::TestInstallation(const QString& program)
{
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
    m_root = m_dir.path();
    QDir().mkpath(binFolder());
    QDir().mkpath(confFolder());
    put(binFolder() + QStringLiteral("/path.ini"), "[APLICATION]\r\nFULLPATHTAVEK=" + m_root.toUtf8() + "\r\n");
    writeConfig({});
    if (!program.isEmpty()) {
        if (!QFileInfo(program).isExecutable()) throw std::runtime_error("program not built: " + program.toStdString());
        m_program = binFolder() + u'/' + QFileInfo(program).fileName();
        if (!QFile::copy(program, m_program)) throw std::runtime_error("cannot copy " + program.toStdString());
    }
    // The old value is taken before it is overwritten, for the destructor to put back; the
    // variable belongs to the whole process, so overlapping installations must end in reverse
    // order.
    m_savedRegistry = qgetenv("QUADRIVO_REGISTRY");
    qputenv("QUADRIVO_REGISTRY", QFile::encodeName(m_root + QStringLiteral("/registry.ini")));
}

TestInstallation::~TestInstallation()
{
    // A variable that was set but empty looks the same as an unset one here and ends up unset.
    if (m_savedRegistry.isEmpty()) {
        qunsetenv("QUADRIVO_REGISTRY");
    } else {
        qputenv("QUADRIVO_REGISTRY", m_savedRegistry);
    }
}

void TestInstallation::writeDatabaseIni(const QString& connectionString, const Credentials& credentials) const
{
    // The first colon splits the text: "localhost/3051:/tmp/a.fdb" gives server localhost, port
    // 3051 and database /tmp/a.fdb. Later colons stay in the file part, and without a slash the
    // port is 3050.
    const qsizetype colon = connectionString.indexOf(u':');
    const QStringList hostPort = connectionString.left(colon).split(u'/');
    const QString path = confFolder() + QStringLiteral("/database.ini");
    put(path, crlf({QStringLiteral("[CONN_01]"), QStringLiteral("server=") + hostPort.value(0),
                    QStringLiteral("port=") + hostPort.value(1, QStringLiteral("3050")),
                    QStringLiteral("database=") + connectionString.mid(colon + 1), QStringLiteral("SQLDialect=3"),
                    QStringLiteral("LibraryName="), QStringLiteral("[CONN_01_PARAMS]"), QStringLiteral("CountParam=3"),
                    QStringLiteral("0=user_name=") + credentials.user, QStringLiteral("1=password=") + credentials.password,
                    QStringLiteral("2=lc_ctype=UTF8")}));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestInstallation::writeConfig(const QStringList& lines) const
{
    put(confFolder() + QStringLiteral("/CONFIG.INI"), crlf(lines));
}

QString TestInstallation::logText() const
{
    QFile file(m_root + QStringLiteral("/LOG/LOG.TXT"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Windows-1252 in the file; every character the service writes is Latin-1 as well.
    return QString::fromLatin1(file.readAll()).remove(u'\r');
}

DaemonProcess::DaemonProcess(const TestInstallation& installation, const QStringList& arguments,
                             const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inserted after the system's variables, so an entry in extra wins over an inherited one of
    // the same name.
    environment.insert(extra);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(installation.program(), arguments);
    if (!m_process.waitForStarted(5000)) throw std::runtime_error("program did not start");
}

DaemonProcess::~DaemonProcess()
{
    if (running()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

std::optional<int> DaemonProcess::terminate(std::chrono::milliseconds limit, int signal)
{
    // Once the process has ended its id reads 0, and kill with 0 would signal the test's whole
    // process group.
    if (running()) ::kill(static_cast<pid_t>(m_process.processId()), signal);
    if (!m_process.waitForFinished(static_cast<int>(limit.count()))) return std::nullopt;
    if (m_process.exitStatus() != QProcess::NormalExit) return -1;
    return m_process.exitCode();
}

QString DaemonProcess::output()
{
    // readAll hands over each byte once, so the text is gathered in m_output and every call
    // answers it from the beginning.
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        // One last look, because the condition may have come true during the final sleep.
        if (deadline.hasExpired()) return condition();
        QThread::msleep(50);
    }
    return true;
}

}  // namespace qv::test
