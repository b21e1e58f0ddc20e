// The operator terminal.
#include "terminal/fm_main_programa.h"
#include "terminal/programa_janelas.h"

int main(int argc, char* argv[])
{
    TInicioJanelas inicio;
    inicio.programa = TPrograma::Terminal;
    inicio.ajustarAmbiente = true;
    inicio.definirTitulo = true;
    // The main window logs in at each show, and again on a change of user.
    inicio.loginNaJanelaPrincipal = true;
    inicio.criarJanelaPrincipal = criarJanelaTerminal;
    return executarProgramaJanelas(argc, argv, inicio);
}
