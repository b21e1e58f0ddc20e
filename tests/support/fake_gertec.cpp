/*
 * Plays the terminal's side of a TCP connection to a listener on this machine. The constructor
 * connects and starts a reader thread that appends incoming bytes to a buffer under the mutex and
 * signals each change. The test's thread sends directly and takes bytes from the front of that
 * buffer, so bytes left by one expect are the first the next one sees.
 */
#include "tests/support/fake_gertec.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace qv::test {

namespace {

sockaddr_in loopback(const QString& address, quint16 port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + address.toStdString());
    }
    return addr;
}

}  // namespace

FakeGertec::FakeGertec(quint16 port, const QString& source)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    // Port 0 lets the system pick the local port, while the fixed address decides which peer
    // address the listener sees.
    const sockaddr_in local = loopback(source, 0);
    const sockaddr_in remote = loopback(QStringLiteral("127.0.0.1"), port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0
        || ::connect(m_fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        // The text is taken before close, which may change errno. The destructor does not run when
        // a constructor throws, so the descriptor is closed here.
        const std::string error = std::strerror(errno);
        ::close(m_fd);
        throw std::runtime_error("connect to the listener: " + error);
    }
    m_reader = std::thread([this] { receive(); });
}

FakeGertec::~FakeGertec()
{
    // Ends the reader's recv; the descriptor is closed once it has returned.
    ::shutdown(m_fd, SHUT_RDWR);
    m_reader.join();
    ::close(m_fd);
}

void FakeGertec::receive()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        const std::lock_guard lock(m_mutex);
        // Zero is the peer's orderly end and a negative count an error; both count as closed.
        if (n <= 0) {
            m_closed = true;
            m_changed.notify_all();
            return;
        }
        m_received.append(buffer, static_cast<qsizetype>(n));
        m_changed.notify_all();
    }
}

void FakeGertec::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // The call may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed connection into an error instead of a SIGPIPE that would end the test.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("send: " + std::string(std::strerror(errno)));
        }
        sent += n;
    }
}

bool FakeGertec::expect(const QByteArray& expected, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    const bool complete = m_changed.wait_for(lock, limit, [&] {
        const qsizetype n = std::min(m_received.size(), expected.size());
        // Stop waiting as soon as what came cannot become `expected`.
        return m_received.size() >= expected.size() || m_received.left(n) != expected.left(n) || m_closed;
    });
    // With "ABC" expected, "AX" ends the wait at once and stays in the buffer, while "ABCD"
    // succeeds and leaves "D".
    if (!complete || !m_received.startsWith(expected)) return false;
    m_received.remove(0, expected.size());
    return true;
}

QByteArray FakeGertec::drain(std::chrono::milliseconds limit)
{
    // Sleeps without the mutex, so the reader can go on adding bytes meanwhile.
    std::this_thread::sleep_for(limit);
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_received, {});
}

QByteArray FakeGertec::pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_received;
}

bool FakeGertec::closedByPeer(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_closed; });
}

}  // namespace qv::test
