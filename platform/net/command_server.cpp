#include "platform/net/command_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

namespace qv::net {

class CommandServer::Worker : public QObject {
public:
    Worker(HostAllowList allowed, Limits limits, Handlers handlers)
        : m_allowed(std::move(allowed)), m_limits(limits), m_handlers(std::move(handlers))
    {
    }

    bool listen(quint16 port, QString* error)
    {
        if (m_server && m_server->isListening()) return true;
        m_server = std::make_unique<QTcpServer>();
        QObject::connect(m_server.get(), &QTcpServer::newConnection, this, [this] { accept(); });
        if (m_server->listen(QHostAddress::Any, port)) {
            m_port = m_server->serverPort();
            m_listening = true;
            return true;
        }
        if (error) *error = m_server->errorString();
        m_server.reset();
        return false;
    }

    bool listening() const { return m_listening; }
    quint16 port() const { return m_port; }

private:
    // One client: what it sent so far and its two timers, all owned by the socket.
    struct Client {
        QTcpSocket* socket;
        QHostAddress peer;
        QByteArray buffer;
        QTimer* idle;
        QTimer* rest;
    };

    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            const QHostAddress peer = socket->peerAddress();
            QString reason;
            if (!m_allowed.allows(peer)) {
                reason = QStringLiteral("endereço não permitido");
            } else if (m_open >= m_limits.maxConnections) {
                reason = QStringLiteral("limite de conexões atingido");
            }
            if (!reason.isEmpty()) {
                socket->abort();
                socket->deleteLater();
                report(peer, reason);
                continue;
            }
            serve(socket, peer);
        }
    }

    void serve(QTcpSocket* socket, const QHostAddress& peer)
    {
        ++m_open;
        auto client = std::make_shared<Client>(Client{socket, peer, {}, new QTimer(socket), new QTimer(socket)});
        client->idle->setSingleShot(true);
        client->idle->setInterval(m_limits.idleTimeout);
        client->rest->setSingleShot(true);
        client->rest->setInterval(m_limits.restTimeout);
        QObject::connect(client->idle, &QTimer::timeout, socket, [client] { cut(*client); });
        QObject::connect(client->rest, &QTimer::timeout, socket, [this, client] { deliver(*client); });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, client] { read(*client); });
        // Queued: the socket may be in the middle of one of its own signals.
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_open;
            socket->deleteLater();
        }, Qt::QueuedConnection);
        client->idle->start();
        if (socket->bytesAvailable() > 0) read(*client);
    }

    void read(Client& client)
    {
        // One byte past the cap tells a command that is too long from one that just fits.
        client.buffer += client.socket->read(m_limits.maxCommandBytes - client.buffer.size() + 1);
        if (client.buffer.size() > m_limits.maxCommandBytes) {
            cut(client);
            report(client.peer, QStringLiteral("comando maior que %1 bytes").arg(m_limits.maxCommandBytes));
            return;
        }
        client.idle->start();
        if (client.buffer.isEmpty()) return;
        if (m_handlers.completeness && m_handlers.completeness(client.buffer) == Completeness::Partial) {
            client.rest->start();
            return;
        }
        deliver(client);
    }

    void deliver(Client& client)
    {
        client.rest->stop();
        const QByteArray text = std::exchange(client.buffer, {});
        if (text.isEmpty()) return;
        bool keep = false;
        try {
            keep = m_handlers.command ? m_handlers.command(text, client.peer) : true;
        } catch (...) {
            keep = false;
        }
        if (!keep) cut(client);
    }

    static void cut(Client& client)
    {
        client.rest->stop();
        client.idle->stop();
        client.socket->abort();
    }

    void report(const QHostAddress& peer, const QString& reason)
    {
        if (!m_handlers.refused) return;
        try {
            m_handlers.refused(peer, reason);
        } catch (...) {
            // A failing report must not take the server down.
        }
    }

    HostAllowList m_allowed;
    Limits m_limits;
    Handlers m_handlers;
    std::unique_ptr<QTcpServer> m_server;
    int m_open = 0;
    std::atomic<bool> m_listening{false};
    std::atomic<quint16> m_port{0};
};

CommandServer::CommandServer(HostAllowList allowed, Limits limits, Handlers handlers)
    : m_worker(new Worker(std::move(allowed), limits, std::move(handlers)))
{
    m_thread.setObjectName(QStringLiteral("CommandServer"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

CommandServer::~CommandServer()
{
    // The worker, its server, sockets and timers go on their own thread.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool CommandServer::listen(quint16 port, QString* error)
{
    bool ok = false;
    QString reason;
    QMetaObject::invokeMethod(m_worker, [&] { ok = m_worker->listen(port, &reason); },
                              Qt::BlockingQueuedConnection);
    if (!ok && error) *error = reason;
    return ok;
}

bool CommandServer::isListening() const
{
    return m_worker->listening();
}

quint16 CommandServer::serverPort() const
{
    return m_worker->listening() ? m_worker->port() : 0;
}

}  // namespace qv::net
