#include "schema/schema_start.h"

#include "core/program_context.h"
#include "core/un_password_hash.h"
#include "platform/ini/file_io.h"
#include "platform/ini/ini_file.h"
#include "platform/ini/path_case.h"
#include "schema/un_QVPBuildDataBase.h"
#include "schema/un_up_0_1_0.h"
#include "schema/un_update.h"

QString senhaAdministradorInicial(const QString& arquivoConfig, const QString& pastaConf,
                                  const std::function<void(const QString&)>& addLog)
{
    const auto configurada = qv::ini::readIniValue(arquivoConfig, QString::fromLatin1(kSecaoSenhaAdmin),
                                                   QString::fromLatin1(kChaveSenhaAdmin));
    if (configurada && !configurada->isEmpty()) return *configurada;

    const QString senha = sortearSenha(kTamanhoSenhaAdminInicial);
    const QString arquivo =
        qv::ini::resolvePathCase(pastaConf + QLatin1Char('/') + QLatin1String(kArquivoSenhaAdminInicial));
    qv::ini::replacePrivateFile(arquivo, senha.toLatin1() + '\n');
    if (addLog) {
        addLog(QStringLiteral("Senha inicial do usuário ") + TUp_0_1_0::loginAdministrador()
               + QStringLiteral(" sorteada e gravada em ") + arquivo
               + QStringLiteral(" (legível somente pelo usuário do sistema)."));
    }
    return senha;
}

void construirBancoDoPrograma(TProgramContext& context, const std::function<void(const QString&)>& progresso)
{
    TFuncoes& funcoes = context.funcoes();
    const auto addLog = [&funcoes](const QString& texto) { funcoes.addLog(texto); };
    TSchemaContext ctx{
        context.dbFuncoesFIB(),
        context.app().oConn(),
        addLog,
        [&funcoes] { return funcoes.getIDGenerator(); },
        [&funcoes, &context, addLog] {
            return senhaAdministradorInicial(funcoes.getFileNameConfApplication(), context.app().AppConfPath(), addLog);
        },
        [&funcoes] { return funcoes.getIDEmpresa(); },
        progresso,
    };
    construirBanco(ctx);
}
