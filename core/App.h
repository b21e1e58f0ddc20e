#pragma once
// The application object of each program: its identity per program and, for the life of
// the program, its one database connection "CONN_01" and its security object. `start`
// brings the database side up.

#include "core/ZTK_App.h"
#include "core/ZTK_ConnFIBPlus.h"
#include "core/un_QVFSegSistema.h"

#include <QString>

#include <functional>
#include <memory>

enum class TPrograma : std::uint16_t { Terminal = 1, Administracao = 2, Servico = 3 };

class TApp : public TZTK_App {
public:
    // What `start` runs that lives above the core: the localiser of the window programs
    // (given the full path of "lang.ini"), the schema builders, and what must follow the
    // connection attempt at once (before the other two).
    struct StartHooks {
        std::function<void(const QString& langIniPath)> carregarTextos;
        std::function<void()> construirBanco;
        std::function<void()> conectado;
    };

    // Touches no file and no database. The security object works through `dbFuncoes`,
    // which must outlive this object.
    TApp(TPrograma programa, TDBFuncoesFIB& dbFuncoes, TDBFuncoesFIB::LogFn addLog = {},
         QString programFolder = QString());

    TPrograma Programa() const { return FPrograma; }
    // The window programs localise their screens and build the schema; the service does not.
    bool ehProgramaComJanelas() const { return FPrograma != TPrograma::Servico; }

    TZTK_ConnFIBPlus& oConn() { return *FConn; }
    TQVFSecSistema& SegSistema() { return *FSeqSistema; }
    static QString EmpresaID() { return QStringLiteral("i000000000000000000000001"); }

    // Connects (a failure is not looked at), hands the attachment to the database helper,
    // then, in the window programs, loads "lang.ini" when the conf folder has it and runs
    // the schema builders.
    void start(const StartHooks& hooks = {});
    void stop() {}

private:
    TPrograma FPrograma;
    TDBFuncoesFIB& FDBFuncoes;
    std::unique_ptr<TQVFSecSistema> FSeqSistema;
    std::unique_ptr<TZTK_ConnFIBPlus> FConn;
};
