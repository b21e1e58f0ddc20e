#pragma once
// The TCP link of the service to one Henry 8X controller: connect with a time-out and
// keep-alive, bounded reads on the driver's thread, whole frames written from any thread.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <mutex>
#include <stdexcept>

namespace qv::service::henry8x {

// A failure of the link itself, as opposed to one of the data sent over it.
class ELinkHenry8X : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Connecting, closing and reading belong to the driver's thread; frames are written from
// that thread and from the command port, each one whole under the link's lock. A failed
// write shuts the link down, so that the driver's next read fails and it reconnects.
class TLinkHenry8X {
public:
    TLinkHenry8X() = default;
    ~TLinkHenry8X();
    TLinkHenry8X(const TLinkHenry8X&) = delete;
    TLinkHenry8X& operator=(const TLinkHenry8X&) = delete;

    // Connects with a time-out and switches TCP keep-alive on (3 s idle, 1 s between
    // probes). False, with the reason, when the controller cannot be reached.
    bool conectar(const QString& host, int porta, std::chrono::milliseconds limite, QString& erro);
    void fechar() noexcept;
    bool conectado() const;
    // Waits up to `limite` for bytes and answers what has arrived, at most `maximo` bytes;
    // empty when nothing came in time. Throws ELinkHenry8X when the controller closed the
    // link or it failed.
    QByteArray ler(std::chrono::milliseconds limite, qsizetype maximo);
    // Drops every byte received and not read yet.
    void descartarEntrada();
    // Writes the frame whole; false when not connected. Throws ELinkHenry8X when the write
    // fails or does not finish within a few seconds.
    bool escrever(const QByteArray& quadro);

private:
    mutable std::mutex m_trava;
    int m_fd = -1;
};

}  // namespace qv::service::henry8x
