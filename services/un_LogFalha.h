#pragma once
// Writing a failure to the text log.

#include "core/un_funcoes.h"

#include <QString>

namespace qv {

// Never throws: a log that cannot be written must not turn the failure being reported into
// another one.
inline void logFalha(const TFuncoes& prFuncoes, const QString& prTexto) noexcept
{
    try {
        prFuncoes.addLog(prTexto);
    } catch (...) {
    }
}

}  // namespace qv
