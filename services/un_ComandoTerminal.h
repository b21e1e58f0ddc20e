#pragma once
// What one input at the operator terminal is: a "/" command, a card read, a ticket number
// or a plate. Pure: the card reader is asked through a function, only where a read is due.

#include <QString>

#include <functional>

namespace qv::terminal {

// Card reader models of CONFIG.INI [SMARTCARD] SMARTCARDMODELO.
inline const QString kModeloPUA310V0 = QStringLiteral("PUA310V0");
inline const QString kModeloProxPadrao = QStringLiteral("PROX-PADRAO");

inline const QString kMsgSemCartao = QStringLiteral("Sem cartão na leitora. Tente novamene.");
// A plate is any text of up to 8 characters, taken as typed.
inline constexpr int kMaxCaracteresPlaca = 8;
inline const QString kMsgPlacaLonga = QStringLiteral("Placa deve ter no máximo 8 caracteres.");
// The counter part of a movement key that a typed ticket number stands for.
inline constexpr int kDigitosTicket = 10;

// The installation's settings that decide how a text is read.
struct TConfigComando {
    bool usaSmartCard = false;
    QString modeloSmartCard;
    bool usaCodBar = false;
    QString tipoCodBar;        // "EAN13" or "CODE25"
    bool ignoraDVCodBar = false;
    QString prefixoChave;      // the installation's 15-character key prefix
};

enum class TTipoComando {
    Barra,         // a "/" command; `texto` is the text with the card on the reader appended
    SemCartao,     // a card was due and none could be read: kMsgSemCartao
    Vazio,         // nothing to do: reset
    Cartao,        // a card passage; `cartao` holds the number
    TicketChave,   // `chave` is the movement's HANDLE25 (empty: no ticket can match)
    TicketCodigo,  // `codigo` is sought as the movement's NU_SMARTCARD
    Placa,         // `placa`
    PlacaLonga,    // more than 8 characters: kMsgPlacaLonga
};

struct TComando {
    TTipoComando tipo = TTipoComando::Vazio;
    QString cartao;  // the card number in hand after the read (also for Barra)
    QString texto;
    QString chave;
    QString codigo;
    QString placa;
};

// `texto` as typed in the command box; `cartaoAtual` the card already in hand; `lerCartao`
// reads the card on a "PUA310V0" reader (empty when none).
TComando classificarComando(const QString& texto, const QString& cartaoAtual,
                            const std::function<QString()>& lerCartao, const TConfigComando& config);

}  // namespace qv::terminal
