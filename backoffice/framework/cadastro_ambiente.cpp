#include "backoffice/framework/cadastro_ambiente.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"

#include <exception>

bool validarFuncaoTela(TQVFSecSistema& seguranca, const QString& tela, const QString& funcao)
{
    bool permitido = false;
    try {
        permitido = seguranca.permiteFuncao(tela, funcao);
    } catch (const std::exception& erro) {
        // A right that cannot be read is no right; the user learns why (a lost connection is
        // attached again here), not that the profile lacks it.
        TFuncoes::msgErroOK(qv::textoFalha(erro));
        return false;
    }
    if (!permitido) TFuncoes::msgAvisoOK(comSuporte(MsgCadastro::kSemPermissaoFuncao));
    return permitido;
}
