#include "tests/support/proxy_tcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace qv::test {

namespace {

sockaddr_in loopback(quint16 porta)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(porta);
    return a;
}

void fechar(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Writes all of it; false when the other side is gone.
bool escreverTudo(int fd, const char* dados, ssize_t n)
{
    while (n > 0) {
        const ssize_t escrito = ::send(fd, dados, size_t(n), MSG_NOSIGNAL);
        if (escrito < 0 && errno == EINTR) continue;
        if (escrito <= 0) return false;
        dados += escrito;
        n -= escrito;
    }
    return true;
}

}  // namespace

ProxyTcp::ProxyTcp(quint16 portaDestino) : m_destino(portaDestino)
{
    m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_acordar = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (m_escuta < 0 || m_acordar < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::listen(m_escuta, 16) != 0 || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (m_escuta >= 0) ::close(m_escuta);
        if (m_acordar >= 0) ::close(m_acordar);
        throw std::runtime_error("loopback proxy cannot listen");
    }
    m_porta = ntohs(a.sin_port);
    m_thread = std::thread([this] { executar(); });
}

ProxyTcp::~ProxyTcp()
{
    {
        std::lock_guard lock(m_mutex);
        m_parar = true;
    }
    m_feito.notify_all();
    acordar();
    m_thread.join();
    fecharTodos();
    ::close(m_escuta);
    ::close(m_acordar);
}

void ProxyTcp::acordar()
{
    const std::uint64_t um = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_acordar, &um, sizeof um);
}

void ProxyTcp::pedir(Pedido pedido)
{
    std::unique_lock lock(m_mutex);
    m_pedido = pedido;
    acordar();
    m_feito.wait(lock, [this] { return m_pedido == Pedido::Nenhum || m_parar; });
}

void ProxyTcp::cortar() { pedir(Pedido::Cliente); }

void ProxyTcp::cortarTudo() { pedir(Pedido::Tudo); }

void ProxyTcp::silenciar()
{
    m_silencio = true;
    acordar();
}

void ProxyTcp::retomar()
{
    m_silencio = false;
    acordar();
}

void ProxyTcp::fecharTodos()
{
    for (const Par& p : m_pares) {
        fechar(p.cliente);
        fechar(p.servidor);
    }
    m_pares.clear();
    for (int fd : m_aguardando) fechar(fd);
    m_aguardando.clear();
}

void ProxyTcp::cortarClientes()
{
    for (const Par& p : m_pares) {
        fechar(p.cliente);
        m_aguardando.push_back(p.servidor);
    }
    m_pares.clear();
}

void ProxyTcp::aceitar()
{
    const int cliente = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
    if (cliente < 0) return;
    const int servidor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in destino = loopback(m_destino);
    if (servidor < 0 || ::connect(servidor, reinterpret_cast<const sockaddr*>(&destino), sizeof destino) != 0) {
        if (servidor >= 0) ::close(servidor);
        fechar(cliente);
        return;
    }
    const int sim = 1;
    ::setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
    ::setsockopt(servidor, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
    m_pares.push_back({cliente, servidor});
}

void ProxyTcp::executar()
{
    std::vector<pollfd> fds;
    char buffer[65536];
    while (!m_parar) {
        fds.clear();
        fds.push_back({m_acordar, POLLIN, 0});
        fds.push_back({m_escuta, POLLIN, 0});
        // Silent: links are accepted and kept, but no byte is read from any of them.
        const bool silencio = m_silencio;
        if (!silencio)
            for (int fd : m_aguardando) fds.push_back({fd, POLLIN, 0});
        const std::size_t inicioPares = fds.size();
        if (!silencio)
            for (const Par& p : m_pares) {
                fds.push_back({p.cliente, POLLIN, 0});
                fds.push_back({p.servidor, POLLIN, 0});
            }
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            std::uint64_t n = 0;
            [[maybe_unused]] const ssize_t lido = ::read(m_acordar, &n, sizeof n);
        }
        Pedido pedido;
        {
            std::lock_guard lock(m_mutex);
            pedido = std::exchange(m_pedido, Pedido::Nenhum);
        }
        // Cut before anything that arrived since is forwarded.
        if (pedido != Pedido::Nenhum) {
            if (pedido == Pedido::Cliente)
                cortarClientes();
            else
                fecharTodos();
            m_feito.notify_all();
            continue;
        }
        if (fds[1].revents & POLLIN) aceitar();
        if (silencio) continue;
        // A server that answers a cut link has carried out what it was asked.
        std::vector<int> aguardando;
        for (std::size_t i = 2; i < inicioPares; ++i) {
            if (fds[i].revents)
                fechar(fds[i].fd);
            else
                aguardando.push_back(fds[i].fd);
        }
        m_aguardando = std::move(aguardando);
        // Links accepted in this round are not in `fds` yet: they wait for the next one.
        const std::size_t nPares = (fds.size() - inicioPares) / 2;
        std::vector<Par> vivos;
        for (std::size_t i = 0; i < nPares; ++i) {
            const Par par = m_pares[i];
            const pollfd& doCliente = fds[inicioPares + 2 * i];
            const pollfd& doServidor = fds[inicioPares + 1 + 2 * i];
            bool aberto = true;
            if (doCliente.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(par.cliente, buffer, sizeof buffer, 0);
                aberto = n > 0 && escreverTudo(par.servidor, buffer, n);
            }
            if (aberto && (doServidor.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(par.servidor, buffer, sizeof buffer, 0);
                aberto = n > 0 && escreverTudo(par.cliente, buffer, n);
            }
            if (aberto) {
                vivos.push_back(par);
            } else {
                fechar(par.cliente);
                fechar(par.servidor);
            }
        }
        for (std::size_t i = nPares; i < m_pares.size(); ++i) vivos.push_back(m_pares[i]);
        m_pares = std::move(vivos);
    }
}

}  // namespace qv::test
