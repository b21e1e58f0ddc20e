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
    // Builds the main window once somebody has logged in.
    std::function<std::unique_ptr<QWidget>(TProgramContext&, TServicosPrograma&)> criarJanelaPrincipal;
};

// Runs the program; answers its exit code. A failed or abandoned login ends it with 0.
int executarProgramaJanelas(int argc, char* argv[], const TInicioJanelas& inicio);
