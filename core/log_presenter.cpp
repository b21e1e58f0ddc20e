#include "core/log_presenter.h"

#include "core/un_funcoes.h"

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Writing the log reads CONFIG.INI, which may itself raise a box (the file is missing).
// Such a nested box is queued and logged after the entry that raised it; a box raised while
// the queue is written goes to standard error, so a log that cannot be written never loops.
struct NestingState {
    bool writing = false;
    bool flushing = false;
    std::vector<QString> pending;
};

thread_local NestingState state;

void toStderr(const QString& text, const char* why = nullptr)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    if (why) std::fprintf(stderr, "%s\n", why);
}

}  // namespace

LogPresenter::LogPresenter(const TFuncoes& funcoes) : m_funcoes(funcoes) {}

void LogPresenter::write(const QString& text) const
{
    try {
        m_funcoes.addLog(text);
    } catch (const std::exception& e) {
        toStderr(text, e.what());
    }
}

int LogPresenter::show(const qv::ui::MessageRequest& request)
{
    if (state.flushing) {
        toStderr(request.text);
    } else if (state.writing) {
        state.pending.push_back(request.text);
    } else {
        state.writing = true;
        write(request.text);
        state.flushing = true;
        const std::vector<QString> nested = std::exchange(state.pending, {});
        for (const QString& text : nested) write(text);
        state.flushing = false;
        state.writing = false;
    }
    return qv::ui::defaultAnswer(request);
}
