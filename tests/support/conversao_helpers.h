#pragma once
// Small helpers of the tests of text conversions.

#include "core/un_conversao.h"

#include <QString>

#include <optional>
#include <utility>

namespace qv::test {

inline QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The converted value, or nothing when the conversion raises qv::ConversionError.
template <class F>
std::optional<decltype(std::declval<F>()())> orConversionError(F convert)
{
    try {
        return convert();
    } catch (const qv::ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace qv::test
