#pragma once
// Start-up shared by the two window programs: splash, program context, Portuguese dialogs,
// screen texts, database and schema, login, then the main window's message loop.

#include "core/App.h"

#include <QWidget>

#include <functional>
#include <memory>

class TProgramContext;
class TServicosPrograma;

struct TInicioJanelas {
    TPrograma programa = TPrograma::Terminal;
    // The terminal puts the library folder on PATH once more and sets the program's title.
    bool ajustarAmbiente = false;
    bool definirTitulo = false;
    // The main window runs the login at each show (the terminal); otherwise the start-up runs
    // it once before the window is made.
    bool loginNaJanelaPrincipal = false;
    // Checked after the start, before the login; false ends the program with 1 (it has
    // told the user why).
    std::function<bool(TProgramContext&)> verificarInicio;
    // Builds the main window once somebody has logged in.
    std::function<std::unique_ptr<QWidget>(TProgramContext&, TServicosPrograma&)> criarJanelaPrincipal;
};

// The login dialog of the program; on success the utility object keeps who is logged in,
// for the audit stamps. Whether somebody is logged in afterwards.
bool efetuarLoginDoPrograma(TProgramContext& context);

// Runs the program; answers its exit code. A failed or abandoned login ends it with 0.
int executarProgramaJanelas(int argc, char* argv[], const TInicioJanelas& inicio);
