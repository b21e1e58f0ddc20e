#pragma once
// A fake Gertec G2 terminal: connects to the service's listener over TCP, sends what a card
// read sends, and collects every byte the service writes back, on a thread of its own, so
// that a test can wait for an exact byte sequence or check that nothing more came.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::test {

class FakeGertec {
public:
    // Connects to 127.0.0.1:`port` from `source` (any loopback address, e.g. "127.0.0.2");
    // throws std::runtime_error when the connection cannot be made.
    explicit FakeGertec(quint16 port, const QString& source = QStringLiteral("127.0.0.1"));
    ~FakeGertec();
    FakeGertec(const FakeGertec&) = delete;
    FakeGertec& operator=(const FakeGertec&) = delete;

    // Writes the bytes in one send.
    void send(const QByteArray& bytes);

    // Waits until the bytes received so far hold `expected` from the start, and takes them
    // off. False (nothing taken) when `limit` passes first or what came differs.
    bool expect(const QByteArray& expected, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Waits for `limit` and answers whatever was received and not yet taken, taking it.
    QByteArray drain(std::chrono::milliseconds limit);
    // What was received and not yet taken.
    QByteArray pending() const;

    // True once the service has closed the connection (waiting up to `limit`).
    bool closedByPeer(std::chrono::milliseconds limit = std::chrono::seconds(3));

private:
    void receive();

    int m_fd = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_received;  // under m_mutex
    bool m_closed = false;  // under m_mutex
    std::thread m_reader;
};

}  // namespace qv::test
