#pragma once
// The one exception type of the database layer: the server's own text, its SQLCODE and
// its error codes, with the few questions callers ask of a failure.

#include "platform/error/error_text.h"

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace qv::fb {

class Error : public qv::TextError {
public:
    // A failure found by this layer itself (bad parameter name, conversion, no attachment).
    explicit Error(const QString& text);
    // A failure reported by the server or the client library. `gdsCodes` holds every
    // isc error code of the status vector in order; the first is the primary one.
    Error(const QString& text, int sqlCode, std::vector<std::intptr_t> gdsCodes);
    // The same with the string arguments of the status vector, in order (names of columns,
    // constraints, values).
    Error(const QString& text, int sqlCode, std::vector<std::intptr_t> gdsCodes, std::vector<QString> arguments);
    // Work asked of a Database that is not attached (never was, or a reconnect failed). It
    // carries the client's "invalid database handle" code, so it reads as a lost connection.
    static Error notAttached();

    // text(): the whole status vector formatted as the client library does, lines joined by "\n".
    int sqlCode() const { return m_sqlCode; }
    // Primary isc error code; 0 for a failure found by this layer (notAttached() aside).
    std::intptr_t gdsCode() const { return m_gdsCodes.empty() ? 0 : m_gdsCodes.front(); }
    const std::vector<std::intptr_t>& gdsCodes() const { return m_gdsCodes; }
    const std::vector<QString>& arguments() const { return m_arguments; }
    bool hasGdsCode(std::intptr_t code) const;

    // Lock conflict, update conflict, deadlock or lock timeout: worth a retry.
    bool isLockConflict() const;
    // A schema change refused because another attachment has the object in use.
    bool isObjectInUse() const;
    // A unique or primary key refused a duplicate value.
    bool isUniqueViolation() const;
    // The attachment is gone (network error, server shut down, attachment killed).
    bool isConnectionLost() const;
    // The link itself failed under the call (read or write on the network).
    bool isNetworkFailure() const;
    // A text has a character that the column's (or the comparison's) character set lacks.
    bool isTransliterationFailure() const;
    // A text longer than its column or parameter holds.
    bool isStringTruncation() const;
    // NULL written to a NOT NULL column.
    bool isNotNullViolation() const;
    // The column a NOT NULL violation names, as TABLE and COLUMN; empty when not told.
    struct ColumnName {
        QString relation;
        QString field;
    };
    ColumnName violatedColumn() const;

private:
    int m_sqlCode = 0;
    std::vector<std::intptr_t> m_gdsCodes;
    std::vector<QString> m_arguments;
};

// The link failed under a commit: the request may have reached the server and been committed
// with only its answer lost. Reads as a lost connection to every handler of one.
class CommitOutcomeUnknown : public Error {
public:
    explicit CommitOutcomeUnknown(const Error& cause);
};

// An update of a dataset's row met no row: another attachment deleted it or changed its key.
class RowNotFound : public Error {
public:
    using Error::Error;
};

}  // namespace qv::fb
