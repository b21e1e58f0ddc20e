#pragma once
// Expected printer bytes written readably: "[1b]" is the byte 0x1B, everything else is
// taken as Latin-1 text.

#include <QByteArray>

#include <string_view>

namespace qv::test {

inline QByteArray hexBytes(std::string_view s)
{
    QByteArray out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '[' && i + 3 < s.size() && s[i + 3] == ']') {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace qv::test
