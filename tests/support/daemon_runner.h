#pragma once
// A throw-away installation of one program and the program run in it as a child process:
// <root>/bin holds a copy of the program and "path.ini" naming <root> as the base folder,
// <root>/conf holds "database.ini" and "CONFIG.INI", the text log lands in <root>/LOG, and
// the registry is a private file.

#include "tests/support/test_database.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>

namespace qv::test {

// Creates the process's QCoreApplication when there is none (event loops of helper threads
// need one).
void ensureCoreApplication();

// The program `name` built beside the test executable (<build>/apps/<name>), or the path in
// the environment variable QUADRIVO_TEST_APPS_DIR + "/" + name.
QString builtProgram(const QString& name);

class TestInstallation {
public:
    // `program`: copied into bin when given; an installation for in-process tests has none.
    explicit TestInstallation(const QString& program = {});
    ~TestInstallation();
    TestInstallation(const TestInstallation&) = delete;
    TestInstallation& operator=(const TestInstallation&) = delete;

    const QString& root() const { return m_root; }
    QString binFolder() const { return m_root + QStringLiteral("/bin"); }
    QString confFolder() const { return m_root + QStringLiteral("/conf"); }
    // The copied program; empty without one.
    const QString& program() const { return m_program; }

    // "database.ini" section CONN_01 for "host/port:file" with the credentials (mode 0600).
    void writeDatabaseIni(const QString& connectionString, const Credentials& credentials) const;
    // "CONFIG.INI" with these lines (CR LF added).
    void writeConfig(const QStringList& lines) const;
    // The text log, decoded; empty when there is none yet.
    QString logText() const;

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_program;
    QByteArray m_savedRegistry;
};

// The installed program running; killed at the end of the test when still running.
class DaemonProcess {
public:
    DaemonProcess(const TestInstallation& installation, const QStringList& arguments = {},
                  const QProcessEnvironment& extra = {});
    ~DaemonProcess();
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 pid() const { return m_process.processId(); }
    // Sends the signal (SIGTERM by default) and waits; the exit code, -1 for an end by a
    // signal, or nothing when it did not end in time.
    std::optional<int> terminate(std::chrono::milliseconds limit, int signal = SIGTERM);
    // What the program wrote on stdout and stderr so far.
    QString output();

private:
    QProcess m_process;
    QString m_output;
};

// Whether the process used no CPU time during `span`: it waits on a dialog or its event loop.
bool processIdle(qint64 pid, std::chrono::milliseconds span);

// Polls `condition` every 50 ms until it holds or `limit` passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace qv::test
