#include "services/leitora_estacao.h"

#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "services/acs_smartcard/un_ACSSMARTCARD_PUA310V0.h"
#include "services/un_ComandoTerminal.h"

#include <exception>

QString msgErroCarregarLeitora()
{
    return QStringLiteral("Ocorreu algum erro ao carregar a leitora de cartão.\r") + TFuncoes::getMsgContateSuporte();
}

std::unique_ptr<TACSSMARTCARD> iniciarLeitoraEstacao(const TParametros& parametros, const TFuncoes& funcoes,
                                                     const TCriarLeitora& criar,
                                                     const std::function<void(TACSSMARTCARD&)>& ligar)
{
    try {
        if (!parametros.getParamUsaSmartCard() || parametros.getParamSmartCardModelo() != qv::terminal::kModeloPUA310V0)
            return nullptr;
        std::unique_ptr<TACSSMARTCARD> leitora = criar ? criar() : std::make_unique<TACSSMARTCARDPUA310V0>(funcoes);
        if (ligar) ligar(*leitora);
        leitora->iniciar();
        return leitora;
    } catch (const std::exception&) {
        TFuncoes::msgErroOK(msgErroCarregarLeitora());
        return nullptr;
    }
}
