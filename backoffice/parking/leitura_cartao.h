#pragma once
// Reading a card for its registration: accepted only after three equal reads with the card
// taken away twice in between, and never a number already registered. The questions go
// through the message layer.

#include <QString>

#include <functional>
#include <optional>

class TACSSMARTCARD;

namespace MsgCartao {
inline const QString kSemLeitor = QStringLiteral("Sem leitor de cartão ativo neste computador.");
inline const QString kJaCadastrado = QStringLiteral("Cartão já cadastrado!\nDeseja tentar novamentre??");
inline const QString kRetire =
    QStringLiteral("Retire o cartão do leitor por pelo menos 1 segundo e o coloque novamente no local.");
inline const QString kFalhou = QStringLiteral("A verificação falhou.\nDeseja tentar novamente?");
inline const QString kSemCartao = QStringLiteral("Sem cartão no leitor.\nDeseja tentar ler o cartão novamente?");
inline const QString kVerificado = QStringLiteral("Cartão verificado com sucesso.");
inline const QString kColoque = QStringLiteral("Coloque um cartão sobre a leitora.");
}  // namespace MsgCartao

// The number read and verified; nothing when the user gave up.
std::optional<QString> lerCartaoVerificado(TACSSMARTCARD& leitor, const std::function<bool(const QString&)>& jaCadastrado);
