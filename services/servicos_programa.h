#pragma once
// The business-function objects that the application object holds for the life of a
// program: system parameters, access control, parking and, in the window programs, billing.
// They work on the program's one attachment through its database helper.

#include "core/un_parametro.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesCaixa.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"

#include <memory>

class TProgramContext;

class TServicosPrograma {
public:
    // The context, and the prompts when given, must outlive this object. The cash functions
    // exist in the window programs given the prompts that answer for them.
    explicit TServicosPrograma(TProgramContext& context, TCaixaPrompts* prompts = nullptr);
    TServicosPrograma(const TServicosPrograma&) = delete;
    TServicosPrograma& operator=(const TServicosPrograma&) = delete;

    TParametros& Parametros() { return *FParametros; }
    TFuncoesAcesso& FuncoesAcesso() { return *FFuncoesAcesso; }
    TQVP_FuncoesVORAN& FuncoesVORAN() { return *FFuncoesVORAN; }
    // Absent in the equipment service.
    TFuncoesFaturamento* FuncoesFaturamento() { return FFuncoesFaturamento.get(); }
    TFuncoesFinanceiro* FuncoesFinanceiro() { return FFuncoesFinanceiro.get(); }
    TFuncoesCaixa* FuncoesCaixa() { return FFuncoesCaixa.get(); }
    // The operator's answers to the cash functions; absent in the equipment service.
    TCaixaPrompts* Prompts() { return FPrompts; }

private:
    std::unique_ptr<TParametros> FParametros;
    std::unique_ptr<TFuncoesAcesso> FFuncoesAcesso;
    std::unique_ptr<TQVP_FuncoesVORAN> FFuncoesVORAN;
    std::unique_ptr<TFuncoesFaturamento> FFuncoesFaturamento;
    std::unique_ptr<TFuncoesFinanceiro> FFuncoesFinanceiro;
    std::unique_ptr<TFuncoesCaixa> FFuncoesCaixa;
    TCaixaPrompts* FPrompts;
};
