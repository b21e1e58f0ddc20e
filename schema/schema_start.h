#pragma once
// The schema work of a window program's start, on that program's global objects.

class TProgramContext;

// CONFIG.INI setting of the installation's initial administrator password, read without
// writing its default back so that the password is never stored by the program itself.
inline constexpr const char* kSecaoSenhaAdmin = "USER";
inline constexpr const char* kChaveSenhaAdmin = "SENHAADMIN";
inline constexpr const char* kSenhaAdminPadrao = "ADMIN";

// Runs the base, framework, financial and product builders in order.
void construirBancoDoPrograma(TProgramContext& context);
