#include "platform/ui/msgbox.h"

#include <cstdio>

namespace qv::ui {
namespace {

class StderrPresenter final : public MessagePresenter {
public:
    int show(const MessageRequest& request) override
    {
        std::fprintf(stderr, "%s\n", request.text.toLocal8Bit().constData());
        return defaultAnswer(request);
    }
};

std::mutex& presenterMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<MessagePresenter>& current()
{
    static std::shared_ptr<MessagePresenter> p = std::make_shared<StderrPresenter>();
    return p;
}

}  // namespace

int firstButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return mrOk;
    case MsgButtons::YesNo: return mrYes;
    case MsgButtons::OkCancel: return mrOk;
    case MsgButtons::AbortRetryIgnore: return mrAbort;
    }
    return mrNone;
}

int defaultAnswer(const MessageRequest& request)
{
    const int primeiro = firstButton(request.buttons);
    switch (request.buttons) {
    case MsgButtons::Ok: return primeiro;
    case MsgButtons::YesNo: return request.defaultButton == mrNo ? mrNo : primeiro;
    case MsgButtons::OkCancel: return request.defaultButton == mrCancel ? mrCancel : primeiro;
    case MsgButtons::AbortRetryIgnore:
        return request.defaultButton == mrRetry || request.defaultButton == mrIgnore ? request.defaultButton : primeiro;
    }
    return primeiro;
}

std::shared_ptr<MessagePresenter> setPresenter(std::shared_ptr<MessagePresenter> p)
{
    std::lock_guard lock(presenterMutex());
    if (!p) p = std::make_shared<StderrPresenter>();
    std::swap(current(), p);
    return p;
}

int showMessage(MsgKind kind, MsgButtons buttons, const QString& text, const QString& caption, int defaultButton)
{
    std::shared_ptr<MessagePresenter> p;
    {
        std::lock_guard lock(presenterMutex());
        p = current();
    }
    return p->show(MessageRequest{kind, buttons, caption, text, defaultButton});
}

void ScriptedPresenter::queueAnswer(int modalResult)
{
    std::lock_guard lock(m_mutex);
    m_answers.emplace_back(modalResult);
}

void ScriptedPresenter::queueEnter()
{
    std::lock_guard lock(m_mutex);
    m_answers.emplace_back(std::nullopt);
}

int ScriptedPresenter::show(const MessageRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_shown.push_back(request);
    if (m_answers.empty()) return defaultAnswer(request);
    const std::optional<int> answer = m_answers.front();
    m_answers.pop_front();
    return answer.value_or(defaultAnswer(request));
}

std::vector<MessageRequest> ScriptedPresenter::shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

void ScriptedPresenter::clear()
{
    std::lock_guard lock(m_mutex);
    m_answers.clear();
    m_shown.clear();
}

}  // namespace qv::ui
