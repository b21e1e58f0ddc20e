#pragma once
// The server computes an index's selectivity only when the index is made, so on a database
// built empty the optimiser keeps judging tables as they were on the first day. These
// recompute it for every index of the application, off the window's thread.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace qv::fb {
class Database;
}

// Runs SET STATISTICS on each active index of the application's tables, each in a
// transaction of its own (an index another station is recomputing is passed over). Stops
// before the next index once `parar` is set. Answers how many were recomputed.
int recalcularEstatisticasIndices(qv::fb::Database& db, const std::atomic<bool>& parar);

// One pass of the above on a thread and an attachment of its own, made with the settings of
// the program's connection; the result goes to the text log. The destructor asks the pass to
// stop after its current index and waits for it.
class TRecalculoEstatisticas {
public:
    using Log = std::function<void(const QString&)>;

    explicit TRecalculoEstatisticas(Log log) : FLog(std::move(log)) {}
    ~TRecalculoEstatisticas();
    TRecalculoEstatisticas(const TRecalculoEstatisticas&) = delete;
    TRecalculoEstatisticas& operator=(const TRecalculoEstatisticas&) = delete;

    // Starts a pass unless one is still running; false when it did not start.
    bool iniciar(const qv::fb::Database& conexaoDoPrograma);
    bool emAndamento() const { return FEmAndamento; }
    // Waits for the running pass, if any.
    void aguardar();
    // Asks the running pass to stop after its current index and waits for it.
    void parar();

private:
    Log FLog;
    std::atomic<bool> FParar{false};
    std::atomic<bool> FEmAndamento{false};
    std::thread FThread;
};
