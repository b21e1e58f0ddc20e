#pragma once
// Ends a window program on SIGTERM or SIGINT wherever it stands: every event loop of the GUI
// thread returns, modal dialogs and message boxes close, and a loop started afterwards (a
// box asked for while the program unwinds) returns at once, as a box closed without a
// button. The program then unwinds as after any end: transactions roll back and the
// database is detached by their owners. Create it right after the application object.

#include "platform/svc/stop_signals.h"

#include <chrono>

namespace qv::ui {

class EndOnSignal {
public:
    // Time a program may take to unwind before SIGALRM ends it (its thread busy away from
    // the event loop, as in a long database operation).
    static constexpr std::chrono::seconds kLimit{4};

    explicit EndOnSignal(std::chrono::seconds limit = kLimit);
    EndOnSignal(const EndOnSignal&) = delete;
    EndOnSignal& operator=(const EndOnSignal&) = delete;

    // Whether a signal came: a caller about to start a new stage (the main event loop, which
    // would run again) ends instead.
    bool requested() const { return m_signal != 0; }
    // The first signal received; 0 before any.
    int signal() const { return m_signal; }

    // To be called after the database client's first attachment attempt, which sets the
    // client's own handlers in place of these.
    void reassert() { m_signals.reassert(); }

private:
    void end(int signal);

    int m_signal = 0;
    qv::svc::StopSignals m_signals;
};

}  // namespace qv::ui
