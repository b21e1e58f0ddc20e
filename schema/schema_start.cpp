#include "schema/schema_start.h"

#include "core/program_context.h"
#include "platform/ini/ini_file.h"
#include "schema/un_QVPBuildDataBase.h"
#include "schema/un_update.h"

void construirBancoDoPrograma(TProgramContext& context)
{
    TFuncoes& funcoes = context.funcoes();
    TSchemaContext ctx{
        context.dbFuncoesFIB(),
        context.app().oConn(),
        [&funcoes](const QString& texto) { funcoes.addLog(texto); },
        [&funcoes] { return funcoes.getIDGenerator(); },
        [&funcoes] {
            const auto senha = qv::ini::readIniValue(funcoes.getFileNameConfApplication(),
                                                     QString::fromLatin1(kSecaoSenhaAdmin),
                                                     QString::fromLatin1(kChaveSenhaAdmin));
            return senha && !senha->isEmpty() ? *senha : QString::fromLatin1(kSenhaAdminPadrao);
        },
        [&funcoes] { return funcoes.getIDEmpresa(); },
    };
    construirBanco(ctx);
}
