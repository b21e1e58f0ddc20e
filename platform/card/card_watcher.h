#pragma once
// Watches the first attached reader on a thread of its own and reports a card laid on it or
// taken away. The state found when watching starts is the baseline and is not reported, so
// switching detection back on with a card lying there fires nothing.

#include "platform/card/pcsc_api.h"

#include <functional>
#include <thread>

namespace qv::card {

class CardWatcher {
public:
    // Called on the watcher's thread: true for a card laid down, false for one taken away.
    using Handler = std::function<void(bool present)>;

    // The longest wait of one status call, which bounds how long stopping can take should
    // the cancel reach the service before the call does.
    static constexpr DWORD kWaitMs = 500;
    // Pause before looking again when no reader is attached or the service failed.
    static constexpr int kRetryMs = 1000;

    // Starts watching on a context of its own. Throws CardError when the service refuses one.
    CardWatcher(PcscApi& api, Handler handler);
    // Stops and joins the thread before the context goes.
    ~CardWatcher();
    CardWatcher(const CardWatcher&) = delete;
    CardWatcher& operator=(const CardWatcher&) = delete;

private:
    void run(const std::stop_token& stop);
    // Watches one reader until stopped or the reader or service fails.
    void watchReader(const std::stop_token& stop, const std::string& reader);

    PcscApi& m_api;
    Handler m_handler;
    SCARDCONTEXT m_context = 0;
    int m_lastPresent = -1;  // -1: no baseline yet; touched only by the thread
    std::jthread m_thread;
};

}  // namespace qv::card
