#include "core/App.h"

#include "core/un_dbfuncoesFIB.h"

#include <QFileInfo>

TApp::TApp(TPrograma programa, TDBFuncoesFIB& dbFuncoes, TDBFuncoesFIB::LogFn addLog,
           QString programFolder)
    : TZTK_App(std::move(programFolder)), FPrograma(programa), FDBFuncoes(dbFuncoes)
{
    FIDSistema = static_cast<std::uint16_t>(programa);
    FSiglaEmpresa = QStringLiteral("RQ57");
    FSiglaProjeto = QStringLiteral("Quadrivo");
    FNomeSistema = QStringLiteral("Sistema para Gestão de Estacionamento");
    FSeqSistema = std::make_unique<TQVFSecSistema>(dbFuncoes, std::move(addLog));
    FSeqSistema->setSistemaID(FIDSistema);
    // The conf folder is named, not created: AppConfPath creates it when start connects.
    FConn = std::make_unique<TZTK_ConnFIBPlus>(QStringLiteral("CONN_01"), confPathPreview(),
                                               FSiglaEmpresa, FSiglaProjeto);
    FConn->setCreateIDLargeint(true);
}

void TApp::start(const StartHooks& hooks)
{
    AppConfPath();
    FConn->connect();
    if (hooks.conectado) hooks.conectado();
    FDBFuncoes.setDatabase(FConn->FBConn());
    if (!ehProgramaComJanelas()) return;

    const QString langIni = AppConfPath() + QStringLiteral("/lang.ini");
    if (hooks.carregarTextos && QFileInfo::exists(langIni)) hooks.carregarTextos(langIni);
    if (hooks.construirBanco) hooks.construirBanco();
}
