#pragma once
// The window programs' application object: a failure that escapes an event handler (a slot
// of a button inside a modal dialog, a timer) stops at the event boundary and goes to the
// program's failure handler, instead of unwinding through Qt and ending the program.

#include <QApplication>

#include <exception>
#include <functional>

namespace qv::ui {

class GuardedApplication : public QApplication {
public:
    using FailureHandler = std::function<void(const std::exception_ptr&)>;

    // Until a handler is set, a failure shows the message layer's error box with its text.
    GuardedApplication(int& argc, char** argv);

    void setFailureHandler(FailureHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void handle(const std::exception_ptr& failure) noexcept;

    FailureHandler m_handler;
};

}  // namespace qv::ui
