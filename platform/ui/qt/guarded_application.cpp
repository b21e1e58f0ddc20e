#include "platform/ui/qt/guarded_application.h"

#include "platform/error/error_text.h"
#include "platform/ui/msgbox.h"

#include <cstdio>
#include <utility>

namespace qv::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_handler([](const std::exception_ptr& failure) {
          showMessage(MsgKind::Error, MsgButtons::Ok, qv::errorText(failure));
      })
{
}

void GuardedApplication::setFailureHandler(FailureHandler handler)
{
    m_handler = std::move(handler);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handle(std::current_exception());
        return false;
    }
}

void GuardedApplication::handle(const std::exception_ptr& failure) noexcept
{
    try {
        if (m_handler) m_handler(failure);
    } catch (...) {
        // The handler's own box failed; the failure is not lost from sight altogether.
        std::fprintf(stderr, "%s\n", qv::errorText(failure).toLocal8Bit().constData());
    }
}

}  // namespace qv::ui
