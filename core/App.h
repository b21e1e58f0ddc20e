#pragma once
// The application object of each program: its identity per program and, for the life of
// the program, its one database connection "CONN_01". `start` brings the database side up.

#include "core/ZTK_App.h"
#include "core/ZTK_ConnFIBPlus.h"

#include <QString>

#include <functional>
#include <memory>

class TDBFuncoesFIB;

enum class TPrograma : std::uint16_t { Terminal = 1, Administracao = 2, Servico = 3 };

class TApp : public TZTK_App {
public:
    // What `start` runs that lives above the core: the localiser of the window programs
    // (given the full path of "lang.ini") and the schema builders.
    struct StartHooks {
        std::function<void(const QString& langIniPath)> carregarTextos;
        std::function<void()> construirBanco;
    };

    // Touches no file and no database.
    explicit TApp(TPrograma programa, QString programFolder = QString());

    TPrograma Programa() const { return FPrograma; }
    // The window programs localise their screens and build the schema; the service does not.
    bool ehProgramaComJanelas() const { return FPrograma != TPrograma::Servico; }

    TZTK_ConnFIBPlus& oConn() { return *FConn; }
    static QString EmpresaID() { return QStringLiteral("i000000000000000000000001"); }

    // Connects (a failure is not looked at), hands the attachment to the database helper,
    // then, in the window programs, loads "lang.ini" when the conf folder has it and runs
    // the schema builders.
    void start(TDBFuncoesFIB& dbFuncoes, const StartHooks& hooks = {});
    void stop() {}

private:
    TPrograma FPrograma;
    std::unique_ptr<TZTK_ConnFIBPlus> FConn;
};
