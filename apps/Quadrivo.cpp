// The operator terminal.
#include "core/program_context.h"
#include "platform/ui/qt/qt_message_presenter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    qv::ui::setPresenter(std::make_shared<qv::ui::QtMessagePresenter>());

    TProgramContext context(TPrograma::Terminal);
    context.funcoes().setVariaveisAmbiente();
    TFuncoes::TraduzirMensagens();
    context.app().start(context.dbFuncoesFIB());
    QApplication::setApplicationName(context.app().NomeSistema());
    return 0;
}
