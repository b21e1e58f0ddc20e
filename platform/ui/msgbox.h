#pragma once
// Modal message boxes without a widget dependency: business code asks the process-wide
// presenter; the window programs install a Qt one, the daemon one that writes to its log,
// and tests a scripted one, so that no modal box ever blocks a test.

#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv::ui {

enum class MsgKind { Plain, Information, Confirmation, Error, Warning };
enum class MsgButtons { Ok, YesNo, OkCancel, AbortRetryIgnore };

// The platform's modal results.
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7
};

struct MessageRequest {
    MsgKind kind = MsgKind::Plain;
    MsgButtons buttons = MsgButtons::Ok;
    QString caption;   // empty: the program's title
    QString text;
    int defaultButton = mrNone;  // the button Enter presses; none (or one not in the set): the first
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows the box modally and answers the modal result of the button pressed.
    virtual int show(const MessageRequest& request) = 0;
};

// Until a presenter is installed, boxes answer their first button and are written to
// standard error.
// Installs a presenter for the whole process and answers the one it replaces.
std::shared_ptr<MessagePresenter> setPresenter(std::shared_ptr<MessagePresenter> presenter);

// Shortcut: shows through the presenter in force.
int showMessage(MsgKind kind, MsgButtons buttons, const QString& text, const QString& caption = {},
                int defaultButton = mrNone);

// The first button of a set.
int firstButton(MsgButtons buttons);
// The button Enter presses, which is also the answer of a box nobody can press.
int defaultAnswer(const MessageRequest& request);

// Test double: answers queued results in order (Enter once the queue is empty) and keeps
// every request it was shown.
class ScriptedPresenter final : public MessagePresenter {
public:
    void queueAnswer(int modalResult);
    // The operator presses Enter: the box's default button answers.
    void queueEnter();
    int show(const MessageRequest& request) override;
    std::vector<MessageRequest> shown() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<std::optional<int>> m_answers;  // none: Enter
    std::vector<MessageRequest> m_shown;
};

// Installs a presenter for the life of a scope, restoring the previous one afterwards.
class ScopedPresenter {
public:
    explicit ScopedPresenter(std::shared_ptr<MessagePresenter> p) : m_previous(setPresenter(std::move(p))) {}
    ~ScopedPresenter() { setPresenter(std::move(m_previous)); }
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

private:
    std::shared_ptr<MessagePresenter> m_previous;
};

}  // namespace qv::ui
