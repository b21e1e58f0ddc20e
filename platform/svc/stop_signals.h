#pragma once
// SIGTERM and SIGINT turned into a call on the thread of the event loop that owns this
// object (self-pipe read by a socket notifier), so the daemon stops in its own handler
// rather than inside a signal handler.

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qv::svc {

class StopSignals {
public:
    // `onStop` runs once per signal received, on the creating thread's event loop. One
    // instance per process. With a `limit`, a process still running that long after the
    // first signal is ended by SIGALRM, for a thread that never returns to its event loop.
    // Throws std::runtime_error when the pipe or handlers cannot be set.
    explicit StopSignals(std::function<void(int signal)> onStop,
                         std::chrono::seconds limit = std::chrono::seconds::zero());
    // Restores the default handlers.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Sets the handlers again where a library replaced them: the database client sets its
    // own at its first attachment attempt, and they only cut the attachments off.
    void reassert();

private:
    std::function<void(int)> m_onStop;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace qv::svc
