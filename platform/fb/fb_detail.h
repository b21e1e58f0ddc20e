#pragma once
// Internal to the database layer: the shared state behind Database, Transaction and
// Statement, and helpers over the client's object API. Not for the layers above.

#include "platform/fb/error.h"
#include "platform/fb/transaction.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace qv::fb::detail {

struct TransactionState;

// One per Database, kept across reconnects; `generation` changes at every attach and
// detach so that statements prepared on an earlier attachment know to prepare again.
struct AttachmentState {
    Firebird::IMaster* master = nullptr;
    Firebird::IUtil* util = nullptr;
    Firebird::IProvider* provider = nullptr;
    Firebird::IAttachment* attachment = nullptr;
    unsigned generation = 0;
    unsigned dialect = 3;
    unsigned charsetId = 4;  // of the connection, UTF8 by default
    QByteArray charsetName = "UTF8";

    std::mutex registryMutex;  // guards `transactions` only
    std::vector<TransactionState*> transactions;

    // What the call watchdog (watchdog.h) reads from its own thread. `attachment` and `target`
    // are written under `handleMutex` only, and the watchdog reads them under it.
    std::mutex handleMutex;
    struct Target {
        QString name;
        QStringList params;
    } target;
    // callClockMs() when the call in progress began; 0 when none.
    std::atomic<std::int64_t> callSince{0};
    // The watchdog's: when the server last answered its question during the call in progress.
    std::atomic<std::int64_t> answeredAt{0};

    ~AttachmentState();
    // Sets the attachment (null: let go without releasing) under `handleMutex`.
    void setAttachment(Firebird::IAttachment* a);
    void registerTransaction(TransactionState* t);
    void unregisterTransaction(TransactionState* t);
    // Lets go of the attachment without asking the server (it may be gone).
    void releaseAttachment();
};

struct TransactionState {
    explicit TransactionState(std::shared_ptr<AttachmentState> a, TransactionOptions o);
    ~TransactionState();

    std::shared_ptr<AttachmentState> att;
    TransactionOptions options;
    Firebird::ITransaction* transaction = nullptr;
    unsigned attachGeneration = 0;
    // Changes whenever the transaction ends, so cursors opened in it are known dead.
    unsigned generation = 0;
    bool orphaned = false;  // its Transaction object is gone: never start again

    bool isActive() const { return transaction && att->attachment && attachGeneration == att->generation; }
    // The running transaction, starting one when needed.
    Firebird::ITransaction* ensureActive();
    void start();
    // Ends the transaction; `commit` false rolls back. Throws Error.
    void end(bool commit);
    void endQuietly();  // rollback, errors swallowed
};

// Milliseconds of a steady clock, never 0.
std::int64_t callClockMs();

// A status object for one call sequence; errors come out as FbException, which
// `rethrow` turns into qv::fb::Error.
class Status {
public:
    explicit Status(Firebird::IMaster* master) : m_status(master->getStatus()), m_wrapper(m_status) {}
    // For calls to the server on `att`'s attachment: the watchdog watches them while this lives
    // (the outermost one of a thread's nested sequences counts).
    explicit Status(AttachmentState& att) : Status(att.master)
    {
        std::int64_t none = 0;
        if (att.callSince.compare_exchange_strong(none, callClockMs()))
            m_call = &att.callSince;
    }
    ~Status()
    {
        if (m_call)
            m_call->store(0);
        m_status->dispose();
    }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &m_wrapper; }
    Firebird::ThrowStatusWrapper* get() { return &m_wrapper; }

private:
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
    std::atomic<std::int64_t>* m_call = nullptr;
};

Error makeError(Firebird::IUtil* util, const Firebird::IStatus* status);

// Runs `f`, turning client exceptions into Error.
template <class F>
auto guarded(Firebird::IUtil* util, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        throw makeError(util, e.getStatus());
    }
}

// Runs a commit call: a failure of the link under it comes out as CommitOutcomeUnknown.
template <class F>
void committing(Firebird::IUtil* util, F&& f)
{
    try {
        guarded(util, std::forward<F>(f));
    } catch (const Error& e) {
        if (e.isNetworkFailure()) throw CommitOutcomeUnknown(e);
        throw;
    }
}

// Text in the message buffer <-> QString by Firebird character set id; NONE (0) means the
// connection's own set.
QString decodeText(const char* data, int length, unsigned charsetId, unsigned connectionCharset);
QByteArray encodeText(const QString& text, unsigned charsetId, unsigned connectionCharset);
unsigned charsetIdByName(const QByteArray& upperName);

Firebird::IMaster* masterFor(const QString& libraryName);

}  // namespace qv::fb::detail
