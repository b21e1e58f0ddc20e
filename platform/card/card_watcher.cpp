/*
 * Follows card presence by letting the reader service block until something changes. The thread's
 * outer loop looks for a reader and hands the first one to watchReader, which stays with it until
 * a stop or a failure. The last known presence outlives a single watchReader call, so a change
 * that happened while the reader was lost is still reported once it returns.
 */
#include "platform/card/card_watcher.h"

#include "platform/card/card_error.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qv::card {

namespace {

// Sleeps, waking at once when a stop is requested.
void pause(const std::stop_token& stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is constantly false, so a spurious wake-up does not shorten the pause; only a
    // stop request or the timeout ends it.
    wake.wait_for(lock, stop, std::chrono::milliseconds(CardWatcher::kRetryMs), [] { return false; });
}

}  // namespace

CardWatcher::CardWatcher(PcscApi& api, Handler handler)
    : m_api(api), m_handler(std::move(handler))
{
    if (m_api.establishContext(m_context) != SCARD_S_SUCCESS)
        throw CardError("O serviço de leitoras de cartão (pcscd) não está disponível.");
    m_thread = std::jthread([this](const std::stop_token& stop) { run(stop); });
}

CardWatcher::~CardWatcher()
{
    // The stop is requested before the cancel, so a status call that the cancel interrupts returns
    // to loops that already see it. The join also waits for a running handler, which therefore
    // must not destroy the watcher itself.
    m_thread.request_stop();
    m_api.cancel(m_context);
    m_thread.join();
    m_api.releaseContext(m_context);
}

void CardWatcher::run(const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        std::vector<std::string> readers;
        if (m_api.listReaders(m_context, readers) == SCARD_S_SUCCESS && !readers.empty())
            watchReader(stop, readers.front());
        pause(stop);
    }
}

void CardWatcher::watchReader(const std::stop_token& stop, const std::string& reader)
{
    // Starting as unaware makes the first status call answer at once with the present state, which
    // becomes the baseline.
    std::vector<ReaderState> states{{reader, SCARD_STATE_UNAWARE, 0}};
    while (!stop.stop_requested()) {
        const LONG rc = m_api.getStatusChange(m_context, kWaitMs, states);
        if (rc == SCARD_E_TIMEOUT)
            continue;
        if (rc != SCARD_S_SUCCESS)
            return;
        const DWORD event = states.front().eventState;
        // A reader that went away has no card on it either.
        const int present = (event & SCARD_STATE_PRESENT) != 0 ? 1 : 0;
        if (m_lastPresent >= 0 && present != m_lastPresent && !stop.stop_requested())
            m_handler(present == 1);
        m_lastPresent = present;
        // Checked after the handler, so a card lost together with its reader is reported before
        // the search for a reader starts again.
        if ((event & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE)) != 0)
            return;
        // The reported state becomes the known one, without its change flag, so the next call
        // blocks until something new happens. Present plus changed, 0x22, is handed back as 0x20.
        states.front().currentState = event & ~static_cast<DWORD>(SCARD_STATE_CHANGED);
    }
}

}  // namespace qv::card
