#pragma once
// The global objects of one program, created in main() in the order the units of that
// program initialise, and freed in the reverse order.

#include "core/App.h"
#include "core/ZTK_FuncoesINI.h"
#include "core/un_dbfuncoes.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"

#include <memory>

class TProgramContext {
public:
    // Creates the INI helper, the database helper, the application object and the utility
    // object (which resolves the base folder, reads "CONFIG.INI" and extends PATH).
    explicit TProgramContext(TPrograma programa, QString programFolder = QString());
    // Stops the application object before anything is freed.
    ~TProgramContext();
    TProgramContext(const TProgramContext&) = delete;
    TProgramContext& operator=(const TProgramContext&) = delete;

    TZTK_FuncoesINI& funcoesINI() { return *oFuncoesINI; }
    TDBFuncoesFIB& dbFuncoesFIB() { return *oDBFuncoesFIB; }
    TApp& app() { return *oApp; }
    TFuncoes& funcoes() { return *oFuncoes; }
    TDBFuncoes& dbFuncoes() { return *oDBFuncoes; }

private:
    // Declared in creation order; members are destroyed in reverse.
    std::unique_ptr<TZTK_FuncoesINI> oFuncoesINI;
    std::unique_ptr<TDBFuncoesFIB> oDBFuncoesFIB;
    std::unique_ptr<TApp> oApp;
    std::unique_ptr<TFuncoes> oFuncoes;
    std::unique_ptr<TDBFuncoes> oDBFuncoes;
};
