#include "platform/ui/qt/end_on_signal.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <set>

namespace qv::ui {

EndOnSignal::EndOnSignal(std::chrono::seconds limit)
    : m_signals([this](int received) { end(received); }, limit)
{
}

void EndOnSignal::end(int received)
{
    if (m_signal == 0) m_signal = received;
    // First, so that what closing a dialog sets off (a question) cannot block again.
    QCoreApplication::exit(0);
    // Innermost first: each one closed uncovers the one below it.
    std::set<QWidget*> closed;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (!closed.insert(modal).second) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->done(QDialog::Rejected);
        } else {
            modal->hide();
        }
    }
}

}  // namespace qv::ui
