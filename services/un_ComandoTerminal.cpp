/*
 * Sorts one terminal input into a command kind by a fixed chain of tests, where the first match
 * wins: slash, card, nothing, ticket number, plate. The order carries meaning, since a card in
 * hand outranks typed text and digits mean a ticket only where cards are not used. The result
 * holds just the fields its kind needs, besides the card. The reader callback runs only for a
 * slash command or a blank input on the PUA310V0 model.
 */
#include "services/un_ComandoTerminal.h"

namespace qv::terminal {

namespace {

// Only the first character decides, so without cards "1ABC" goes down the ticket branch, not the
// plate one.
bool comecaComDigito(const QString& texto) { return !texto.isEmpty() && texto.front().isDigit(); }

// A keyboard-type reader's number as a 64-bit integer in decimal; empty when it is not one.
QString numeroDoCartaoDigitado(const QString& texto)
{
    // Going through a number drops blanks and leading zeros, so " 000123" becomes "123". Letters
    // or a value beyond 64 bits fail the conversion and give an empty text.
    bool ok = false;
    const qlonglong numero = texto.trimmed().toLongLong(&ok);
    return ok ? QString::number(numero) : QString();
}

}  // namespace

TComando classificarComando(const QString& texto, const QString& cartaoAtual,
                            const std::function<QString()>& lerCartao, const TConfigComando& config)
{
    TComando r;
    r.cartao = cartaoAtual;
    const bool pua = config.usaSmartCard && config.modeloSmartCard == kModeloPUA310V0;
    const QString trimmed = texto.trimmed();

    if (texto.startsWith(QLatin1Char('/'))) {
        r.tipo = TTipoComando::Barra;
        r.texto = texto;
        if (pua) {
            // The read replaces the card already in hand, even with an empty one. A missing card
            // does not refuse the command: "/5" with card 77 becomes "/577", without a card it
            // stays "/5".
            r.cartao = lerCartao ? lerCartao() : QString();
            if (!r.cartao.isEmpty()) r.texto += r.cartao;
        }
        return r;
    }

    if (config.usaSmartCard) {
        if (trimmed.isEmpty() && pua) {
            r.cartao = lerCartao ? lerCartao() : QString();
            if (r.cartao.isEmpty()) {
                r.tipo = TTipoComando::SemCartao;
                return r;
            }
        } else if (!trimmed.isEmpty() && config.modeloSmartCard == kModeloProxPadrao) {
            // A keyboard-type reader types its number into the command box, so on this model any
            // text that is not blank is taken as a card and never reaches the plate test.
            r.cartao = numeroDoCartaoDigitado(texto);
            if (r.cartao.isEmpty()) {
                r.tipo = TTipoComando::SemCartao;
                return r;
            }
        }
    }

    if (trimmed.isEmpty() && r.cartao.isEmpty()) {
        r.tipo = TTipoComando::Vazio;
        return r;
    }

    const QString& cmd = texto;
    // With a card in hand the typed text is ignored. Without one, typed text falls through to the
    // plate test, digits included.
    if (config.usaSmartCard && !r.cartao.trimmed().isEmpty()) {
        r.tipo = TTipoComando::Cartao;
        return r;
    }

    if (!config.usaSmartCard && comecaComDigito(cmd)) {
        // The key starts empty and is filled only where the input fits. Typed "123" without bar
        // codes gives the prefix followed by "0000000123".
        r.tipo = TTipoComando::TicketChave;
        if (!config.usaCodBar) {
            // A longer number fits no movement key: it stays empty, so no ticket is found.
            if (cmd.size() <= kDigitosTicket) r.chave = config.prefixoChave + cmd.rightJustified(kDigitosTicket, QLatin1Char('0'));
        } else if (config.tipoCodBar == QLatin1String("EAN13")) {
            // Any other length leaves the key empty, so no movement is found.
            if (trimmed.size() == 13) {
                if (config.ignoraDVCodBar) {
                    // Skips the first two digits and the final check digit: "1234567890123" yields
                    // "3456789012", the ten counter digits of the key.
                    r.chave = config.prefixoChave + cmd.mid(2, 10);
                } else {
                    r.tipo = TTipoComando::TicketCodigo;
                    r.codigo = cmd;
                }
            }
        } else if (config.tipoCodBar == QLatin1String("CODE25")) {
            r.tipo = TTipoComando::TicketCodigo;
            r.codigo = cmd;
        }
        return r;
    }

    if (cmd.size() > kMaxCaracteresPlaca) {
        r.tipo = TTipoComando::PlacaLonga;
        return r;
    }
    r.tipo = TTipoComando::Placa;
    r.placa = cmd;
    return r;
}

}  // namespace qv::terminal
