#include "platform/net/command_sender.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace qv::net {

namespace {

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

struct AddrInfo {
    addrinfo* list = nullptr;
    ~AddrInfo()
    {
        if (list) freeaddrinfo(list);
    }
};

int remaining(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, remaining(deadline));
        if (r > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 || (p.revents & events) != 0;
        if (r == 0 || errno != EINTR) return false;
    }
}

// A connected non-blocking socket to one of the addresses, within the deadline; -1 otherwise.
int connectWithin(const addrinfo* list, std::chrono::steady_clock::time_point deadline)
{
    for (const addrinfo* a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        Socket s(fd);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, deadline)) continue;
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) continue;
        }
        return s.release();
    }
    return -1;
}

}  // namespace

CommandSender::CommandSender(QString host, quint16 port, Limits limits)
    : m_host(std::move(host)), m_port(port), m_limits(limits), m_thread([this] { run(); })
{
}

CommandSender::~CommandSender()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void CommandSender::send(QByteArray command)
{
    if (m_host.trimmed().isEmpty()) return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(command));
    }
    m_wake.notify_one();
}

bool CommandSender::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_queue.empty() && !m_busy; });
}

int CommandSender::sentCount() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

void CommandSender::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        const QByteArray command = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        const bool ok = sendOne(command);
        lock.lock();
        m_busy = false;
        if (ok) ++m_sent;
        if (m_queue.empty()) m_idle.notify_all();
    }
}

bool CommandSender::sendOne(const QByteArray& command) const
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddrInfo addresses;
    const QByteArray host = m_host.trimmed().toUtf8();
    const QByteArray port = QByteArray::number(m_port);
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &addresses.list) != 0) return false;

    const auto connectDeadline = std::chrono::steady_clock::now() + m_limits.connect;
    const Socket socket(connectWithin(addresses.list, connectDeadline));
    if (socket.fd() < 0) return false;

    const auto writeDeadline = std::chrono::steady_clock::now() + m_limits.write;
    qsizetype written = 0;
    while (written < command.size()) {
        const ssize_t n = ::send(socket.fd(), command.constData() + written,
                                 static_cast<size_t>(command.size() - written), MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitFor(socket.fd(), POLLOUT, writeDeadline)) return false;
        } else {
            return false;
        }
    }
    ::shutdown(socket.fd(), SHUT_WR);
    return true;
}

}  // namespace qv::net
