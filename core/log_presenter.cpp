#include "core/log_presenter.h"

#include "core/un_funcoes.h"

#include <cstdio>
#include <exception>

LogPresenter::LogPresenter(const TFuncoes& funcoes) : m_funcoes(funcoes) {}

int LogPresenter::show(const qv::ui::MessageRequest& request)
{
    // Writing the log reads CONFIG.INI, which may raise a box of its own (the file is
    // missing): that nested box goes to standard error instead of recursing.
    thread_local bool writing = false;
    const QString& text = request.text;
    if (writing) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    } else {
        writing = true;
        try {
            m_funcoes.addLog(text);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n%s\n", text.toUtf8().constData(), e.what());
        }
        writing = false;
    }
    return qv::ui::firstButton(request.buttons);
}
