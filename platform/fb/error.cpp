#include "platform/fb/error.h"

#include <ibase.h>

#include <algorithm>
#include <initializer_list>

namespace qv::fb {

Error::Error(const QString& text) : qv::TextError(text) {}

Error::Error(const QString& text, int sqlCode, std::vector<std::intptr_t> gdsCodes)
    : qv::TextError(text), m_sqlCode(sqlCode),
      m_gdsCodes(std::move(gdsCodes))
{
}

Error::Error(const QString& text, int sqlCode, std::vector<std::intptr_t> gdsCodes, std::vector<QString> arguments)
    : qv::TextError(text), m_sqlCode(sqlCode), m_gdsCodes(std::move(gdsCodes)), m_arguments(std::move(arguments))
{
}

Error Error::notAttached()
{
    return Error(QStringLiteral("O banco de dados não está conectado"), 0, {isc_bad_db_handle});
}

bool Error::hasGdsCode(std::intptr_t code) const
{
    return std::find(m_gdsCodes.begin(), m_gdsCodes.end(), code) != m_gdsCodes.end();
}

namespace {
bool hasAny(const Error& e, std::initializer_list<std::intptr_t> codes)
{
    return std::any_of(codes.begin(), codes.end(), [&](std::intptr_t c) { return e.hasGdsCode(c); });
}
}  // namespace

bool Error::isLockConflict() const
{
    return hasAny(*this, {isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout});
}

bool Error::isObjectInUse() const
{
    return hasAny(*this, {isc_obj_in_use});
}

bool Error::isUniqueViolation() const
{
    return hasAny(*this, {isc_unique_key_violation, isc_no_dup});
}

bool Error::isConnectionLost() const
{
    // After the server shut an attachment down the client answers "invalid database
    // handle (no active connection)" to everything on it.
    return hasAny(*this, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_bad_db_handle,
                          isc_lost_db_connection, isc_conn_lost, isc_shutdown, isc_att_shutdown});
}

bool Error::isNetworkFailure() const
{
    return hasAny(*this, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost});
}

CommitOutcomeUnknown::CommitOutcomeUnknown(const Error& cause) : Error(cause) {}
bool Error::isTransliterationFailure() const
{
    return hasAny(*this, {isc_transliteration_failed, isc_malformed_string});
}

bool Error::isStringTruncation() const
{
    return hasAny(*this, {isc_string_truncation, isc_trunc_limits});
}

bool Error::isNotNullViolation() const
{
    return hasAny(*this, {isc_not_valid_for, isc_not_valid});
}

Error::ColumnName Error::violatedColumn() const
{
    if (!isNotNullViolation() || m_arguments.empty())
        return {};
    // The server names it "TABLE"."COLUMN" (quoted) or TABLE.COLUMN.
    QString name = m_arguments.front();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const auto unquote = [](QString part) {
        part = part.trimmed();
        if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
            part = part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return part;
    };
    if (dot < 0)
        return {{}, unquote(name)};
    return {unquote(name.left(dot)), unquote(name.mid(dot + 1))};
}

}  // namespace qv::fb
