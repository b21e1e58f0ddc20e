// The equipment service.
#include "core/log_presenter.h"
#include "core/program_context.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    TFuncoes::TraduzirMensagens();
    TProgramContext context(TPrograma::Servico);
    // No screen: message boxes go to the text log.
    qv::ui::ScopedPresenter boxes(std::make_shared<LogPresenter>(context.funcoes()));
    context.app().start(context.dbFuncoesFIB());
    return 0;
}
