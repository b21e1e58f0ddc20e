#pragma once
// A small TCP server for short text commands without terminator, served on a thread of its
// own: only allowed peers, a cap on open connections and on the bytes of one command, idle
// connections closed, and a command that arrives split over several reads put back together
// when what came first is only the beginning of one.

#include "platform/net/host_allow_list.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <QThread>

#include <chrono>
#include <functional>

namespace qv::net {

class CommandServer {
public:
    enum class Completeness { Complete, Partial };

    struct Limits {
        int maxConnections = 8;
        qsizetype maxCommandBytes = 256;
        std::chrono::milliseconds idleTimeout{std::chrono::minutes(10)};
        // How long a partial command waits for its rest before it is taken as it stands.
        std::chrono::milliseconds restTimeout{std::chrono::milliseconds(500)};
    };

    // All handlers run on the server's thread.
    struct Handlers {
        // Partial: what arrived is only the start of a command; wait for more.
        std::function<Completeness(QByteArrayView)> completeness;
        // One command text; false closes the connection.
        std::function<bool(const QByteArray& text, const QHostAddress& peer)> command;
        // A connection turned away or cut for the reason given.
        std::function<void(const QHostAddress& peer, const QString& reason)> refused;
    };

    CommandServer(HostAllowList allowed, Limits limits, Handlers handlers);
    // Closes every connection and ends the thread. Never call it from a handler.
    ~CommandServer();
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Listens on every local address (IPv4 and IPv6). False, with the reason, when the port
    // cannot be had; listening again after a failure is allowed.
    // Port 0 takes any free port; `serverPort` tells which.
    bool listen(quint16 port, QString* error = nullptr);
    bool isListening() const;
    // The port listened on; 0 while not listening.
    quint16 serverPort() const;

private:
    class Worker;

    QThread m_thread;
    Worker* m_worker;  // lives on m_thread; deleted there by the destructor
};

}  // namespace qv::net
