#pragma once
// A TCP forwarder on loopback between a program and a server, whose links the test cuts at the
// moment it chooses, or that goes silent as a pulled cable or a frozen server host does. New
// connections are forwarded again after a cut.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::test {

class ProxyTcp {
public:
    // Forwards to 127.0.0.1:portaDestino. Throws std::runtime_error when it cannot listen.
    explicit ProxyTcp(quint16 portaDestino = 3050);
    ~ProxyTcp();
    ProxyTcp(const ProxyTcp&) = delete;
    ProxyTcp& operator=(const ProxyTcp&) = delete;

    quint16 porta() const { return m_porta; }
    // A database name "host/3050:file" of the server behind this proxy, as reached through it.
    QString alvo(QString nomeBanco) const
    {
        return nomeBanco.replace(QStringLiteral("/%1:").arg(m_destino), QStringLiteral("/%1:").arg(m_porta));
    }
    // The answer is lost: closes the client's side of every open link, and returns once they
    // are closed; the server's side stays until the server answers (the answer is dropped), so
    // a request it already has is carried out, as a server does that has not yet seen the link
    // go. Callable from any thread.
    void cortar();
    // Closes both sides of every open link, and returns once they are closed: the server sees
    // the link go while it works.
    void cortarTudo();
    // Goes silent: every link, open or new, stays connected on both sides and nothing is
    // forwarded either way until `retomar`, which forwards what waited. Callable from any thread.
    void silenciar();
    void retomar();
    bool silencioso() const { return m_silencio; }

private:
    struct Par {
        int cliente;
        int servidor;
    };
    enum class Pedido { Nenhum, Cliente, Tudo };

    void executar();
    void aceitar();
    void fecharTodos();
    void cortarClientes();
    void pedir(Pedido pedido);
    void acordar();

    int m_escuta = -1;
    int m_acordar = -1;  // eventfd
    quint16 m_porta = 0;
    quint16 m_destino;
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_silencio{false};
    std::mutex m_mutex;
    std::condition_variable m_feito;
    Pedido m_pedido = Pedido::Nenhum;  // guarded by m_mutex
    std::vector<Par> m_pares;          // the forwarding thread's only
    std::vector<int> m_aguardando;     // server sides cut from their clients, until they answer
    std::thread m_thread;
};

}  // namespace qv::test
