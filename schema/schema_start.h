#pragma once
// The schema work of a window program's start, on that program's global objects.

#include <QString>

#include <functional>

class TProgramContext;

// CONFIG.INI setting of the installation's initial administrator password, read without
// writing it back so that the password is never stored by the program itself.
inline constexpr const char* kSecaoSenhaAdmin = "USER";
inline constexpr const char* kChaveSenhaAdmin = "SENHAADMIN";
// Where a drawn initial password is handed over, in the conf folder.
inline constexpr const char* kArquivoSenhaAdminInicial = "senha_admin_inicial.txt";
// Characters of a drawn initial password.
inline constexpr int kTamanhoSenhaAdminInicial = 20;

// The initial administrator password, asked for only when an empty database gets its first
// user: the setting of `arquivoConfig` when set; otherwise one drawn now and written alone on
// a line to the file above in `pastaConf` (mode 0600, replacing an earlier one), whose path,
// never the password, goes to `addLog`. Throws when that file cannot be written.
QString senhaAdministradorInicial(const QString& arquivoConfig, const QString& pastaConf,
                                  const std::function<void(const QString&)>& addLog);

// Runs the base, framework, financial and product builders in order; `progresso` is told
// what the build is doing while it creates or updates the schema.
void construirBancoDoPrograma(TProgramContext& context,
                              const std::function<void(const QString&)>& progresso = {});
