#pragma once
// The operator register's row as a lock: every write that lands money in a register takes it
// in its own transaction, so that a closing waits for the write and the write sees a closing
// that committed first. The closing takes it before totalling.

#include "platform/fb/value.h"

#include <QString>

namespace qv::fb {
class Transaction;
}

namespace qv::caixa {

enum class TCaixaTravado { Aberto, Fechado, EmUso };

// A settlement holds the row for a moment; a few seconds cover it.
inline constexpr int kEsperaCaixaMs = 5000;

inline const QString kMsgCaixaEmUso =
    QStringLiteral("O caixa está em uso em outra estação. Aguarde alguns instantes e tente novamente.");
inline const QString kMsgCaixaFechado = QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser alterado.");

// Locks the register's row until the transaction ends and tells whether it is open. Another
// transaction holding it is waited for up to `esperaMs`, whatever the transaction's own lock
// wait; a register that does not exist reads as closed.
TCaixaTravado travarCaixaOperador(qv::fb::Transaction& trans, const qv::fb::Value& codCaixa, int esperaMs = kEsperaCaixaMs);

// The refusal for a write into the register: empty when it is open (and now locked).
QString recusaDoCaixa(qv::fb::Transaction& trans, const qv::fb::Value& codCaixa, const QString& msgFechado = kMsgCaixaFechado);

}  // namespace qv::caixa
