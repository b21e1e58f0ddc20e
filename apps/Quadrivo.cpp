// The operator terminal.
#include "core/program_context.h"
#include "platform/ui/qt/localiser.h"
#include "platform/ui/qt/qt_message_presenter.h"
#include "schema/schema_start.h"
#include "terminal/fm_login.h"
#include "terminal/fm_splash.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    qv::ui::setPresenter(std::make_shared<qv::ui::QtMessagePresenter>());

    TProgramContext context(TPrograma::Terminal);
    Tfrm_splash splash;
    splash.exibir();
    context.funcoes().setVariaveisAmbiente();
    TFuncoes::TraduzirMensagens();
    qv::ui::Localiser localiser;
    const auto carregarTextos = [&localiser](const QString& langIni) {
        if (!localiser.load(langIni)) return;
        localiser.setActive(true);
        localiser.setLocale(1046);
    };
    context.app().start({carregarTextos, [&context] { construirBancoDoPrograma(context); }});
    QApplication::setApplicationName(context.app().NomeSistema());
    splash.close();

    const auto addLog = [&context](const QString& texto) { context.funcoes().addLog(texto); };
    // An empty window holds the main window's place until it exists; a failed or abandoned
    // login ends the program.
    if (!efetuarLogin(context.app(), context.app().SegSistema(), addLog)) return 0;
    QMainWindow principal;
    principal.setWindowTitle(context.app().NomeSistema());
    principal.show();
    return QApplication::exec();
}
