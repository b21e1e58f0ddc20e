#include "core/program_context.h"

TProgramContext::TProgramContext(TPrograma programa, QString programFolder)
{
    oFuncoesINI = std::make_unique<TZTK_FuncoesINI>();
    // The database helper logs and draws keys through the utility object, created later;
    // it is not used before main() runs.
    oDBFuncoesFIB = std::make_unique<TDBFuncoesFIB>(
        [this](const QString& text) { oFuncoes->addLog(text); },
        [this] { return oFuncoes->getIDGenerator(); });
    oApp = std::make_unique<TApp>(
        programa, *oDBFuncoesFIB, [this](const QString& text) { oFuncoes->addLog(text); },
        std::move(programFolder));
    oFuncoes = std::make_unique<TFuncoes>(
        qv::AppIdentity{oApp->SiglaEmpresa(), oApp->SiglaProjeto(),
                        oApp->programFolder()});
    oDBFuncoes = std::make_unique<TDBFuncoes>();
}

TProgramContext::~TProgramContext()
{
    oDBFuncoes.reset();
    oFuncoes.reset();
    if (oApp) oApp->stop();
    oApp.reset();
    oDBFuncoesFIB.reset();
    oFuncoesINI.reset();
}
