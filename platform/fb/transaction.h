#pragma once
// A transaction on one attachment; any number may be open on the same Database.
// Rolled back on destruction unless committed.

#include <memory>

namespace qv::fb {

class Database;

namespace detail {
struct TransactionState;
}

struct TransactionOptions {
    enum class Isolation { ReadCommitted, Snapshot };
    Isolation isolation = Isolation::ReadCommitted;  // read committed uses rec_version
    bool wait = false;            // false: a lock conflict fails at once
    int lockTimeoutSeconds = 0;   // with wait: 0 waits for ever
    bool readOnly = false;
    // Read committed: false makes a row another transaction changed and has not ended wait
    // for it (with wait) instead of reading its last committed version.
    bool recordVersion = true;

    static TransactionOptions readCommitted() { return {}; }
    static TransactionOptions snapshot() { return {Isolation::Snapshot, false, 0, false}; }
    static TransactionOptions readCommittedWait(int timeoutSeconds)
    {
        return {Isolation::ReadCommitted, true, timeoutSeconds, false};
    }
    // Reads wait, up to the timeout, for a transaction that has not ended with the rows read.
    static TransactionOptions readCommittedSettled(int timeoutSeconds)
    {
        return {Isolation::ReadCommitted, true, timeoutSeconds, false, false};
    }
};

class Transaction {
public:
    explicit Transaction(Database& db, TransactionOptions options = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Options apply from the next start().
    void setOptions(const TransactionOptions& options);
    const TransactionOptions& options() const;

    // Starts when not active (a no-op when it already is). Throws Error.
    void start();
    bool isActive() const;

    void commit();
    void commitRetaining();   // commits and goes on in a new context, cursors kept
    void rollback();
    void rollbackRetaining();

    const std::shared_ptr<detail::TransactionState>& state() const { return m_state; }

private:
    std::shared_ptr<detail::TransactionState> m_state;
};

}  // namespace qv::fb
