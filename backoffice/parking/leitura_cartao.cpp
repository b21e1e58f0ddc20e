/*
 * Reads a card number for registration, asking the user whether to go on after each failed step.
 * An empty or already registered number starts over from the first read, while a mismatch during
 * verification repeats only that read against the same number.
 */
#include "backoffice/parking/leitura_cartao.h"

#include "core/un_funcoes.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"

std::optional<QString> lerCartaoVerificado(TACSSMARTCARD& leitor, const std::function<bool(const QString&)>& jaCadastrado)
{
    for (;;) {
        const QString numero = leitor.getNumSmartCard().trimmed();
        if (!numero.isEmpty() && jaCadastrado(numero)) {
            if (TFuncoes::msgConfirmacaoSimNao(MsgCartao::kJaCadastrado) != 0) return std::nullopt;
            continue;
        }
        if (numero.isEmpty()) {
            if (TFuncoes::msgConfirmacaoSimNao(MsgCartao::kSemCartao) != 0) return std::nullopt;
            continue;
        }
        // Two more reads of the same card, each after it was taken away.
        int iguais = 0;
        while (iguais < 2) {
            leitor.finalzarSmartCard();
            TFuncoes::msgAvisoOK(MsgCartao::kRetire);
            if (leitor.getNumSmartCard().trimmed() == numero) {
                ++iguais;
                continue;
            }
            // This dialog says yes with mrYes, whereas msgConfirmacaoSimNao above says yes with 0.
            if (TFuncoes::msgErroSimNao(MsgCartao::kFalhou) != qv::ui::mrYes) return std::nullopt;
        }
        return numero;
    }
}
