#include "tests/support/child_program.h"

#include "tests/support/daemon_runner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>

#include <utility>

namespace qv::test {

StartLine::StartLine(QString folder) : m_folder(std::move(folder)) {}

QString StartLine::readyMark(int child) const
{
    return m_folder + QStringLiteral("/ready-") + QString::number(child);
}

QString StartLine::resultMark(int child) const
{
    return m_folder + QStringLiteral("/result-") + QString::number(child);
}

QString StartLine::startSignal() const
{
    return m_folder + QStringLiteral("/go");
}

bool StartLine::arrive(int child, std::chrono::milliseconds limit) const
{
    QFile ready(readyMark(child));
    if (!ready.open(QIODevice::WriteOnly)) return false;
    ready.close();
    const QString signal = startSignal();
    return waitUntil([&] { return QFile::exists(signal); }, limit);
}

bool StartLine::leaveResult(int child, const QByteArray& result) const
{
    QSaveFile file(resultMark(child));
    return file.open(QIODevice::WriteOnly) && file.write(result) == result.size() && file.commit();
}

ChildRun::ChildRun() : m_line(m_dir.path())
{
    ensureCoreApplication();
}

ChildRun::~ChildRun()
{
    for (const auto& child : m_children) {
        if (child->state() == QProcess::NotRunning) continue;
        child->kill();
        child->waitForFinished(5000);
    }
}

void ChildRun::start(const QString& program, const QStringList& arguments)
{
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(program, QStringList{m_dir.path(), QString::number(m_children.size())} + arguments);
    m_children.push_back(std::move(child));
}

bool ChildRun::release(std::chrono::milliseconds limit)
{
    const bool ready = waitUntil(
        [&] {
            for (std::size_t i = 0; i < m_children.size(); ++i)
                if (!QFile::exists(m_line.readyMark(int(i)))) return false;
            return true;
        },
        limit);
    if (!ready) return false;
    QFile signal(m_line.startSignal());
    return signal.open(QIODevice::WriteOnly);
}

std::vector<ChildRun::Outcome> ChildRun::finish(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    std::vector<Outcome> outcomes;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        QProcess& child = *m_children[i];
        Outcome outcome;
        if (child.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)))
            && child.exitStatus() == QProcess::NormalExit) {
            outcome.exitCode = child.exitCode();
        } else if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
        outcome.output = QString::fromLocal8Bit(child.readAll());
        QFile result(m_line.resultMark(int(i)));
        if (result.open(QIODevice::ReadOnly)) outcome.result = result.readAll();
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

}  // namespace qv::test
