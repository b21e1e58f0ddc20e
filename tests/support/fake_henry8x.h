#pragma once
// A Henry 8X controller for tests: listens on loopback for the driver's connection, keeps
// every frame the driver writes, and sends requests or any bytes as a controller would. Its
// framing is written apart from the service's own, so that a fault there is not hidden by
// the same fault here.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qv::test {

struct FrameHenry8X {
    QByteArray bytes;     // the frame as received
    QString text;         // its text, one character per byte
    bool valid = false;   // start, length, check and end bytes as the controller expects them
    int connection = 0;   // 1 for the first connection accepted, 2 for the next, ...
    std::chrono::steady_clock::time_point received;
};

class FakeHenry8X {
public:
    // Listens on 127.0.0.1 on a free port. Throws std::runtime_error when it cannot.
    FakeHenry8X();
    ~FakeHenry8X();
    FakeHenry8X(const FakeHenry8X&) = delete;
    FakeHenry8X& operator=(const FakeHenry8X&) = delete;

    quint16 port() const { return m_port; }

    // Connections accepted so far; a new one replaces the one before.
    int connections() const;
    bool waitForConnections(int count, std::chrono::milliseconds limit);
    // Waits until the driver has closed connection number `connection`.
    bool waitForClose(int connection, std::chrono::milliseconds limit);

    // The oldest frame not taken yet, waiting up to `limit` for one.
    std::optional<FrameHenry8X> nextFrame(std::chrono::milliseconds limit);
    // Waits `quiet` and answers the frames that arrived, taking them.
    std::vector<FrameHenry8X> takeFrames(std::chrono::milliseconds quiet);

    // Writes on the current connection; false when there is none.
    bool send(const QByteArray& bytes);
    bool sendText(const QString& text) { return send(frame(text)); }
    // Closes the current connection, as a controller that restarts.
    void dropConnection();

    // The frame of a text: 0x02, length low and high, the text, check byte, 0x03.
    static QByteArray frame(const QString& text);
    // An online passage request: index + "+REON+000+0]" + code + "]" + time as
    // "dd/MM/yyyy hh:mm:ss" + "]1]0]" + reader.
    static QString onlineRequest(const QString& index, const QString& code, const QDateTime& time, int reader);

private:
    void run();
    void accept();
    void receive();
    void closeClient();

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_client = -1;
    int m_connections = 0;
    int m_closed = 0;  // the highest connection number that has ended
    QByteArray m_buffer;
    std::deque<FrameHenry8X> m_frames;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace qv::test
