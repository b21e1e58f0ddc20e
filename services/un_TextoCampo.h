#pragma once
// The text of a column as the services use it: trimmed, and empty for null.

#include "platform/fb/statement.h"
#include "platform/fb/value.h"

#include <QString>

namespace qv {

inline QString textoCampo(const fb::Value& v) { return v.isNull() ? QString() : v.asString().trimmed(); }

// The column of that name in the statement's current row.
inline QString textoCampo(const fb::Statement& st, const char* campo)
{
    return textoCampo(st.fieldByName(QLatin1String(campo)));
}

}  // namespace qv
