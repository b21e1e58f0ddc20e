#pragma once
// Readable QString values in test failure messages.

#include <QString>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const std::optional<QString>& s, std::ostream* os)
{
    if (s) PrintTo(*s, os);
    else *os << "(nothing)";
}
