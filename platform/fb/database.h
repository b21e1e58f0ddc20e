#pragma once
// One attachment to a Firebird database over the client library's object API.
//
// Threads: a Database and everything made on it (transactions, statements, datasets,
// scripts) are used by one thread at a time; a thread that needs the database at the same
// time as another opens an attachment of its own, or every use of a shared Database goes
// under one lock of the caller. The layer keeps no global mutable state besides the
// client's master interface, which the client library makes thread-safe.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace qv::fb {

// A server that stops answering without closing the link (a pulled cable, a frozen host) would
// hold a call for as long as the kernel keeps the link, so a watchdog watches every call:
// one that has waited kCallWaitLimit makes the server be asked for a new attachment, and when
// that gets no answer within kServerAnswerLimit the call's attachment is aborted, so that
// the call fails at once as a lost connection. A slow call on a server that answers is left be.
inline constexpr std::chrono::seconds kCallWaitLimit{4};
inline constexpr std::chrono::seconds kServerAnswerLimit{4};
// Connect timeout of an attach whose parameters give none ("connect_timeout=").
inline constexpr std::chrono::seconds kConnectTimeout{5};

class Transaction;

namespace detail {
struct AttachmentState;
}

class Database {
public:
    Database();
    ~Database();  // detaches (rolling back what is still active)
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "host/port:/path/file.fdb" (or an alias the server knows).
    void setDatabaseName(const QString& name);
    const QString& databaseName() const { return m_name; }

    // Connection parameters, one "name=value" per line ("user_name=SYSDBA", "password=...",
    // "lc_ctype=UTF8", "sql_role_name=..."); names are case-insensitive and may carry the
    // "isc_dpb_" prefix; a line without "=" is a flag. Blank lines are skipped. An unknown
    // name makes attach() throw. Without "lc_ctype" the connection uses UTF8.
    void setParams(const QStringList& params);
    const QStringList& params() const { return m_params; }

    // File name of the client library, opened with dlopen on attach; empty: the linked one.
    void setLibraryName(const QString& name);
    const QString& libraryName() const { return m_libraryName; }

    // SQL dialect of the statements (3 unless told otherwise).
    void setSqlDialect(int dialect);
    int sqlDialect() const { return m_dialect; }

    // Attaches with the settings above, detaching first when already attached.
    // Throws Error; on failure the Database is left detached.
    void attach();
    // Rolls back every transaction of this Database that is still active, then detaches.
    // Never throws; a lost attachment is simply let go.
    void detach();
    // Commits, retaining, every active transaction of this Database (errors swallowed).
    void commitRetainingAll();

    // True while attached, as far as this process knows (no round trip).
    bool isAttached() const;
    // Asks the server: false when not attached or the attachment no longer answers.
    bool isConnected() const;

    // Creates the database file named by setDatabaseName through the server and leaves it
    // attached. `pageSize` 0 keeps the server's default.
    void createDatabase(const QString& defaultCharset = QStringLiteral("ISO8859_1"), int pageSize = 0);
    // Drops the attached database (the file is deleted by the server) and detaches.
    void dropDatabase();

    // The server's current_timestamp, read in a short transaction of its own.
    QDateTime serverTimestamp();

    // Character set of the connection ("UTF8" unless lc_ctype said otherwise).
    QString connectionCharset() const;

    // Shared with the transactions and statements made on this Database, so that none of
    // them dangles when the Database goes first.
    const std::shared_ptr<detail::AttachmentState>& state() const { return m_state; }

private:
    QString m_name;
    QStringList m_params;
    QString m_libraryName;
    int m_dialect = 3;
    std::shared_ptr<detail::AttachmentState> m_state;
};

// current_timestamp of the server, read in the caller's transaction.
QDateTime serverTimestamp(Transaction& transaction);

}  // namespace qv::fb
