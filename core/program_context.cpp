#include "core/program_context.h"

TProgramContext::TProgramContext(TPrograma programa, QString programFolder)
{
    oFuncoesINI = std::make_unique<TZTK_FuncoesINI>();
    // The database helper and the security object log and draw keys through the utility
    // object, which is created after them and freed before them.
    const auto addLog = [this](const QString& text) {
        if (oFuncoes) oFuncoes->addLog(text);
    };
    oDBFuncoesFIB = std::make_unique<TDBFuncoesFIB>(
        addLog, [this] { return oFuncoes ? oFuncoes->getIDGenerator() : QString(); });
    oApp = std::make_unique<TApp>(programa, *oDBFuncoesFIB, addLog, std::move(programFolder));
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
