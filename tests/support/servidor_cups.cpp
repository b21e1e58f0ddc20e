#include "tests/support/servidor_cups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace qv::test {
namespace {

const char* const kCupsd = "/usr/sbin/cupsd";

bool escrever(const QString& caminho, const QString& texto)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(texto.toUtf8()) >= 0;
}

}  // namespace

ServidorCups::ServidorCups()
{
    if (!QFileInfo::exists(QString::fromLatin1(kCupsd))) {
        m_motivo = QStringLiteral("cupsd is not installed (Debian package cups-daemon)");
        return;
    }
    const QString d = m_dir.path();
    for (const char* sub : {"spool", "tmp", "cache", "state"}) QDir(d).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                 | QFile::ReadOther | QFile::ExeOther);
    const bool ok =
        escrever(d + QStringLiteral("/cupsd.conf"),
                 QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                "PreserveJobFiles Yes\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                     .arg(d))
        && escrever(d + QStringLiteral("/cups-files.conf"),
                    QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                   "StateDir %1/state\nErrorLog %1/error_log\nAccessLog %1/access_log\n"
                                   "PageLog %1/page_log\n")
                        .arg(d))
        // Stopped, so that the jobs stay in the spool with their bytes.
        && escrever(d + QStringLiteral("/printers.conf"),
                    QStringLiteral("<Printer %1>\nState Stopped\nAccepting Yes\nDeviceURI file:///dev/null\nType 4\n</Printer>\n")
                        .arg(fila()));
    if (!ok) {
        m_motivo = QStringLiteral("cannot write the server's settings");
        return;
    }
    m_cupsd.start(QString::fromLatin1(kCupsd), {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                                                QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd.waitForStarted(5000)) {
        m_motivo = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        return;
    }
    const QByteArray socket = QFile::encodeName(d + QStringLiteral("/cups.sock"));
    ::cupsSetServer(socket.constData());
    for (int i = 0; i < 100; ++i) {
        if (http_t* h = ::httpConnect2(socket.constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 200, nullptr)) {
            ::httpClose(h);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_motivo = QStringLiteral("cupsd does not answer on its socket");
}

ServidorCups::~ServidorCups()
{
    ::cupsSetServer(nullptr);
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000)) m_cupsd.kill();
        m_cupsd.waitForFinished(2000);
    }
}

std::vector<ServidorCups::Trabalho> ServidorCups::trabalhos() const
{
    cups_job_t* jobs = nullptr;
    const int n = ::cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, fila().toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<std::pair<int, Trabalho>> porId;
    for (int i = 0; i < n; ++i) {
        QFile dados(m_dir.path() + QStringLiteral("/spool/d%1-001").arg(jobs[i].id, 5, 10, QLatin1Char('0')));
        Trabalho t{QString::fromUtf8(jobs[i].title), QString::fromUtf8(jobs[i].format), {}};
        if (dados.open(QIODevice::ReadOnly)) t.dados = dados.readAll();
        porId.emplace_back(jobs[i].id, std::move(t));
    }
    ::cupsFreeJobs(n, jobs);
    std::sort(porId.begin(), porId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Trabalho> out;
    for (auto& [id, t] : porId) out.push_back(std::move(t));
    return out;
}

}  // namespace qv::test
