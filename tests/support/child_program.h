#pragma once
// Helper programs that tests start as child processes to work on one database at the same
// moment. Each child leaves a ready mark, waits for the parent's start signal, does its work
// and leaves a result mark, so that the parent tells "all ran at once" from "one ran".
// A child is started as: <program> <folder> <index> <arguments...>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace qv::test {

class StartLine {
public:
    explicit StartLine(QString folder);

    QString readyMark(int child) const;
    QString resultMark(int child) const;
    QString startSignal() const;

    // Child side: leaves the ready mark and waits for the start signal; false when the
    // signal did not come within the limit.
    bool arrive(int child, std::chrono::milliseconds limit) const;
    // Child side: the result, written whole.
    bool leaveResult(int child, const QByteArray& result) const;

private:
    QString m_folder;
};

// Parent side: the children of one run, killed at the end when still running.
class ChildRun {
public:
    struct Outcome {
        std::optional<int> exitCode;       // none: killed after the limit or crashed
        QString output;                    // stdout and stderr
        std::optional<QByteArray> result;  // the child's result mark
    };

    ChildRun();
    ~ChildRun();
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    void start(const QString& program, const QStringList& arguments);
    // Waits until every child is ready, then gives the start signal; false (and no signal)
    // when one was not ready within the limit.
    bool release(std::chrono::milliseconds limit);
    // Waits for every child to end, all within the limit.
    std::vector<Outcome> finish(std::chrono::milliseconds limit);

private:
    QTemporaryDir m_dir;
    StartLine m_line;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

}  // namespace qv::test
