#pragma once
// Checks of the values typed in an equipment's parameter frame, before any is stored. Each
// answers the message that refuses the value, or nothing when it is accepted.

#include <QString>

#include <optional>
#include <span>

namespace qv {

using TRecusaCampo = std::optional<QString>;

// An IPv4 address or a host name (letters, digits, hyphens and dots; no blanks).
TRecusaCampo validarEnderecoEquipamento(const QString& texto);
// The equipment's own port: a whole number from 1 to 65535.
TRecusaCampo validarPortaEquipamento(const QString& texto);
// The command port: 0 (none) to 65535, and no other active equipment's.
TRecusaCampo validarPortaServico(const QString& texto, std::span<const int> portasOutrosEquipamentos);
// A reader number: a whole number, 0 or above.
TRecusaCampo validarNumeroLeitora(const QString& rotulo, const QString& texto);
// Empty (no snapshot) or an http or https address of at most 100 characters.
TRecusaCampo validarUrlSnapShot(const QString& texto);
// Any value stored in the text form: no tab or line break, at most 100 characters.
TRecusaCampo validarTextoParametro(const QString& rotulo, const QString& texto);

}  // namespace qv
