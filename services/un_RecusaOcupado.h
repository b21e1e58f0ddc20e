#pragma once
// Writing operations that meet a row another terminal holds.

#include "platform/fb/error.h"

#include <QString>

namespace qv {

// Runs a writing operation that answers its refusal text; a lock conflict answers
// prMsgOcupado instead, any other error is thrown on.
template <typename Fn>
QString recusaSeOcupado(const QString& prMsgOcupado, Fn&& prOperacao)
{
    try {
        return prOperacao();
    } catch (const fb::Error& e) {
        if (e.isLockConflict()) return prMsgOcupado;
        throw;
    }
}

}  // namespace qv
