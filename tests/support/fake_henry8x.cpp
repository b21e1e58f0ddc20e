/*
 * Acts as a controller that listens on loopback and serves one driver connection at a time. A
 * single thread polls the wake pipe, the listening socket and the client, cuts the incoming bytes
 * into frames and queues them. That thread alone replaces or closes the client while it runs; the
 * test's calls wait on the shared condition, take frames from the queue or write to the client
 * under the same mutex.
 */
#include "tests/support/fake_henry8x.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

namespace {

constexpr char kStart = 0x02;
constexpr char kEnd = 0x03;

// XOR of both length bytes and the text. For "AB" it is 0x02 ^ 0x00 ^ 0x41 ^ 0x42 = 0x01.
std::uint8_t check(const QByteArray& text)
{
    std::uint8_t sum = static_cast<std::uint8_t>(text.size() & 0xFF) ^ static_cast<std::uint8_t>((text.size() >> 8) & 0xFF);
    for (const char c : text) sum ^= static_cast<std::uint8_t>(c);
    return sum;
}

}  // namespace

FakeHenry8X::FakeHenry8X()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) throw std::runtime_error("fake controller: no socket");
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address was bound with port 0, so the system chose a free one; getsockname writes it
    // back into address for m_port.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listen, 8) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listen);
        throw std::runtime_error("fake controller: cannot listen");
    }
    m_port = ntohs(address.sin_port);
    // Started last, since run uses the sockets and the pipe from its first round.
    m_thread = std::thread([this] { run(); });
}

FakeHenry8X::~FakeHenry8X()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The flag alone would not be noticed while poll waits without a limit; the byte wakes it. The
    // descriptors are closed after the join, when the thread no longer uses them.
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
    m_thread.join();
    closeClient();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void FakeHenry8X::run()
{
    for (;;) {
        int client = -1;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stop) return;
            client = m_client;
        }
        pollfd fds[3] = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}, {client, POLLIN, 0}};
        // Without a client the third entry is left out. A failed poll, such as one interrupted by
        // a signal, is tried again.
        if (::poll(fds, client >= 0 ? 3 : 2, -1) < 0) continue;
        if (fds[0].revents) return;
        if (fds[1].revents & POLLIN) accept();
        if (client >= 0 && fds[2].revents) receive();
    }
}

void FakeHenry8X::accept()
{
    const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    // Called before the lock is taken because it locks the same mutex itself. It must also precede
    // the increment, so that the ending is recorded under the old connection's number.
    closeClient();
    const std::lock_guard lock(m_mutex);
    m_client = client;
    ++m_connections;
    // Half a frame from the previous connection must not be joined to the first bytes of this one.
    m_buffer.clear();
    m_changed.notify_all();
}

void FakeHenry8X::closeClient()
{
    const std::lock_guard lock(m_mutex);
    if (m_client < 0) return;
    ::close(m_client);
    m_client = -1;
    // The current client is the latest one accepted, so the count is also its number.
    m_closed = m_connections;
    m_changed.notify_all();
}

void FakeHenry8X::receive()
{
    char bytes[4096];
    int client = -1;
    {
        const std::lock_guard lock(m_mutex);
        client = m_client;
    }
    // Reads without the mutex, so a test can send or look at the queue meanwhile.
    const ssize_t n = ::recv(client, bytes, sizeof bytes, 0);
    if (n <= 0) {
        closeClient();
        return;
    }
    // Taken before waiting for the mutex, so a test holding it does not shift the time. A frame
    // that came in pieces carries the time of its last piece.
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(m_mutex);
    m_buffer.append(bytes, n);
    while (!m_buffer.isEmpty()) {
        FrameHenry8X frame;
        frame.connection = m_connections;
        frame.received = now;
        if (m_buffer.at(0) != kStart) {
            // Out of step: whatever is here is kept as one bad frame.
            frame.bytes = std::exchange(m_buffer, QByteArray());
        } else {
            if (m_buffer.size() < 3) break;
            // Low byte first: 0x2C and 0x01 give 300, a frame of 305 bytes with start, two length
            // bytes, check and end. The casts keep bytes from 0x80 up from turning negative.
            const int length = static_cast<std::uint8_t>(m_buffer.at(1)) | (static_cast<std::uint8_t>(m_buffer.at(2)) << 8);
            // An unfinished frame stays in the buffer until a later read completes it.
            if (m_buffer.size() < length + 5) break;
            frame.bytes = m_buffer.left(length + 5);
            m_buffer.remove(0, length + 5);
            const QByteArray text = frame.bytes.mid(3, length);
            frame.text = QString::fromLatin1(text);
            // A wrong check or end byte does not drop the frame: it is queued with valid false for
            // the test to see.
            frame.valid = static_cast<std::uint8_t>(frame.bytes.at(length + 3)) == check(text)
                          && frame.bytes.at(length + 4) == kEnd;
        }
        m_frames.push_back(std::move(frame));
    }
    m_changed.notify_all();
}

int FakeHenry8X::connections() const
{
    const std::lock_guard lock(m_mutex);
    return m_connections;
}

bool FakeHenry8X::waitForConnections(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_connections >= count; });
}

bool FakeHenry8X::waitForClose(int connection, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // A later connection also proves the end, since accept closes the old client before it counts
    // the new one.
    return m_changed.wait_for(lock, limit, [&] { return m_closed >= connection || m_connections > connection; });
}

std::optional<FrameHenry8X> FakeHenry8X::nextFrame(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, limit, [&] { return !m_frames.empty(); })) return std::nullopt;
    FrameHenry8X frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

std::vector<FrameHenry8X> FakeHenry8X::takeFrames(std::chrono::milliseconds quiet)
{
    std::this_thread::sleep_for(quiet);
    const std::lock_guard lock(m_mutex);
    std::vector<FrameHenry8X> frames(std::make_move_iterator(m_frames.begin()), std::make_move_iterator(m_frames.end()));
    m_frames.clear();
    return frames;
}

bool FakeHenry8X::send(const QByteArray& bytes)
{
    // Held through the whole write, so the receiving thread cannot close the descriptor partway
    // and let its number be reused.
    const std::lock_guard lock(m_mutex);
    if (m_client < 0) return false;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_client, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

void FakeHenry8X::dropConnection()
{
    // Shut, not closed: the receiving thread polls the descriptor, sees the end and closes it.
    const std::lock_guard lock(m_mutex);
    if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
}

QByteArray FakeHenry8X::frame(const QString& text)
{
    // Latin-1 gives one byte per character, so the length counts characters too. "AB" becomes 02
    // 02 00 41 42 01 03.
    const QByteArray bytes = text.toLatin1();
    QByteArray frame;
    frame.append(kStart);
    frame.append(static_cast<char>(bytes.size() & 0xFF));
    frame.append(static_cast<char>((bytes.size() >> 8) & 0xFF));
    frame.append(bytes);
    frame.append(static_cast<char>(check(bytes)));
    frame.append(kEnd);
    return frame;
}

QString FakeHenry8X::onlineRequest(const QString& index, const QString& code, const QDateTime& time, int reader)
{
    // HH gives the 24-hour clock, so seven past two in the afternoon is sent as 14:07:00.
    return index + QStringLiteral("+REON+000+0]") + code + u']' + time.toString(u"dd/MM/yyyy HH:mm:ss")
           + QStringLiteral("]1]0]") + QString::number(reader);
}

}  // namespace qv::test
