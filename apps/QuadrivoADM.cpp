// The administration program.
#include "core/program_context.h"
#include "manager/fm_FormMain.h"
#include "manager/fm_main_programa.h"
#include "terminal/programa_janelas.h"

int main(int argc, char* argv[])
{
    TInicioJanelas inicio;
    inicio.programa = TPrograma::Administracao;
    inicio.verificarInicio = [](TProgramContext& context) {
        return qv::adm::verificarInicializacao(context.app().oConn().connected());
    };
    inicio.criarJanelaPrincipal = qv::adm::criarJanelaAdministracao;
    return executarProgramaJanelas(argc, argv, inicio);
}
