#include "platform/svc/stop_signals.h"

#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace qv::svc {

namespace {

// The write end is all the handler touches; -1 while no instance is alive.
std::atomic<int> g_writeEnd{-1};
int g_readEnd = -1;
// Seconds from the first signal to SIGALRM; 0: none. Armed once.
std::atomic<unsigned> g_limitSeconds{0};
std::atomic<bool> g_armed{false};

extern "C" void onSignal(int signal)
{
    const int saved = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    const unsigned limit = g_limitSeconds.load();
    if (limit > 0 && !g_armed.exchange(true)) ::alarm(limit);
    errno = saved;
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, nullptr) != 0) {
        throw std::runtime_error("sigaction failed");
    }
}

bool handlerIs(int signal, void (*handler)(int))
{
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == handler;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> onStop, std::chrono::seconds limit) : m_onStop(std::move(onStop))
{
    if (g_writeEnd.load() >= 0) throw std::runtime_error("StopSignals already installed");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
    g_readEnd = fds[0];
    g_writeEnd.store(fds[1]);
    m_notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        unsigned char byte = 0;
        while (::read(g_readEnd, &byte, 1) == 1) {
            if (m_onStop) m_onStop(byte);
        }
    });
    g_armed.store(false);
    g_limitSeconds.store(static_cast<unsigned>(std::max<std::chrono::seconds::rep>(limit.count(), 0)));
    // An ignored SIGALRM inherited from the parent would void the limit.
    if (g_limitSeconds.load() > 0) std::signal(SIGALRM, SIG_DFL);
    setHandler(SIGTERM, onSignal);
    setHandler(SIGINT, onSignal);
}

void StopSignals::reassert()
{
    for (const int signal : {SIGTERM, SIGINT}) {
        if (!handlerIs(signal, onSignal)) setHandler(signal, onSignal);
    }
}

StopSignals::~StopSignals()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    if (g_armed.load()) ::alarm(0);
    g_limitSeconds.store(0);
    m_notifier.reset();
    const int writeEnd = g_writeEnd.exchange(-1);
    ::close(writeEnd);
    ::close(g_readEnd);
    g_readEnd = -1;
}

}  // namespace qv::svc
