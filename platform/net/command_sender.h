#pragma once
// Sends short text commands to a TCP peer from a thread of its own: one connection per
// command, a bounded connect and write, no reply read, every failure silent. The caller's
// thread never waits on the network, so an unreachable peer cannot freeze a screen.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace qv::net {

struct SendLimits {
    std::chrono::milliseconds connect{1000};
    std::chrono::milliseconds write{1000};
};

class CommandSender {
public:
    using Limits = SendLimits;

    CommandSender(QString host, quint16 port, Limits limits = {});
    // Waits for the command under way (at most the two limits); queued ones are dropped.
    ~CommandSender();
    CommandSender(const CommandSender&) = delete;
    CommandSender& operator=(const CommandSender&) = delete;

    // Queues the bytes and returns at once. Nothing is sent for an empty host.
    void send(QByteArray command);
    // Waits until every queued command has been tried; false when `timeout` ran out first.
    bool waitIdle(std::chrono::milliseconds timeout);
    // Commands written whole so far.
    int sentCount() const;

private:
    void run();
    bool sendOne(const QByteArray& command) const;

    const QString m_host;
    const quint16 m_port;
    const Limits m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QByteArray> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    int m_sent = 0;
    std::thread m_thread;
};

}  // namespace qv::net
