#pragma once
// A column's value as the services read it: text trimmed, and null as an empty text or as
// zero money.

#include "platform/currency/currency.h"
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

inline Currency dinheiroCampo(const fb::Value& v) { return v.isNull() ? Currency() : v.asCurrency(); }

}  // namespace qv
