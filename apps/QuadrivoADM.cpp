// The administration program.
#include "core/program_context.h"
#include "terminal/programa_janelas.h"

#include <QMainWindow>

int main(int argc, char* argv[])
{
    TInicioJanelas inicio;
    inicio.programa = TPrograma::Administracao;
    // An empty window holds the main window's place until it exists.
    inicio.criarJanelaPrincipal = [](TProgramContext& context, TServicosPrograma&) {
        auto janela = std::make_unique<QMainWindow>();
        janela->setWindowTitle(context.app().NomeSistema());
        return janela;
    };
    return executarProgramaJanelas(argc, argv, inicio);
}
