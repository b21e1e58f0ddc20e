#include "service/henry8x_link.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace qv::service::henry8x {

namespace {

constexpr auto kLimiteEscrita = 3s;

int milissegundos(std::chrono::nanoseconds tempo)
{
    if (tempo <= 0ns) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(tempo).count());
}

std::string erroSistema(const char* onde, int erro)
{
    return std::string(onde) + ": " + std::strerror(erro);
}

void opcao(int fd, int nivel, int nome, int valor)
{
    ::setsockopt(fd, nivel, nome, &valor, sizeof valor);
}

// Connects one address, waiting up to the deadline; the descriptor, or -1 with errno's text.
int conectarEndereco(const addrinfo& endereco, Clock::time_point fim, std::string& erro)
{
    const int fd = ::socket(endereco.ai_family, endereco.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            endereco.ai_protocol);
    if (fd < 0) {
        erro = erroSistema("socket", errno);
        return -1;
    }
    if (::connect(fd, endereco.ai_addr, endereco.ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS) {
        pollfd espera{fd, POLLOUT, 0};
        const int pronto = ::poll(&espera, 1, milissegundos(fim - Clock::now()));
        int falha = 0;
        socklen_t tamanho = sizeof falha;
        if (pronto > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &falha, &tamanho) == 0 && falha == 0) return fd;
        erro = pronto == 0 ? std::string("tempo de conexão esgotado") : erroSistema("connect", falha ? falha : errno);
    } else {
        erro = erroSistema("connect", errno);
    }
    ::close(fd);
    return -1;
}

}  // namespace

TLinkHenry8X::~TLinkHenry8X()
{
    fechar();
}

bool TLinkHenry8X::conectar(const QString& host, int porta, std::chrono::milliseconds limite, QString& erro)
{
    fechar();
    const Clock::time_point fim = Clock::now() + limite;
    addrinfo pedido{};
    pedido.ai_family = AF_UNSPEC;
    pedido.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    const int resolvido = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(porta).constData(), &pedido,
                                        &enderecos);
    if (resolvido != 0) {
        erro = QString::fromUtf8(::gai_strerror(resolvido));
        return false;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> dono(enderecos, &::freeaddrinfo);
    std::string motivo = "sem endereço";
    for (const addrinfo* e = enderecos; e; e = e->ai_next) {
        const int fd = conectarEndereco(*e, fim, motivo);
        if (fd < 0) continue;
        opcao(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
        opcao(fd, IPPROTO_TCP, TCP_KEEPIDLE, 3);
        opcao(fd, IPPROTO_TCP, TCP_KEEPINTVL, 1);
        // Frames are small and answered at once.
        opcao(fd, IPPROTO_TCP, TCP_NODELAY, 1);
        const std::lock_guard trava(m_trava);
        m_fd = fd;
        return true;
    }
    erro = QString::fromStdString(motivo);
    return false;
}

void TLinkHenry8X::fechar() noexcept
{
    const std::lock_guard trava(m_trava);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool TLinkHenry8X::conectado() const
{
    const std::lock_guard trava(m_trava);
    return m_fd >= 0;
}

QByteArray TLinkHenry8X::ler(std::chrono::milliseconds limite, qsizetype maximo)
{
    // Only the driver's thread closes the descriptor, and it is the one reading here.
    const int fd = m_fd;
    if (fd < 0) throw ELinkHenry8X("Conexão com o equipamento fechada");
    pollfd espera{fd, POLLIN, 0};
    const int pronto = ::poll(&espera, 1, milissegundos(limite));
    if (pronto < 0) {
        if (errno == EINTR) return {};
        throw ELinkHenry8X(erroSistema("poll", errno));
    }
    if (pronto == 0) return {};
    QByteArray bytes(maximo, Qt::Uninitialized);
    const ssize_t lidos = ::recv(fd, bytes.data(), static_cast<size_t>(maximo), MSG_DONTWAIT);
    if (lidos == 0) throw ELinkHenry8X("O equipamento encerrou a conexão");
    if (lidos < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {};
        throw ELinkHenry8X(erroSistema("recv", errno));
    }
    bytes.truncate(lidos);
    return bytes;
}

void TLinkHenry8X::descartarEntrada()
{
    const int fd = m_fd;
    if (fd < 0) return;
    char lixo[4096];
    // Bounded: a controller that keeps sending is cut off by the reconnection that follows.
    for (int i = 0; i < 64 && ::recv(fd, lixo, sizeof lixo, MSG_DONTWAIT) > 0; ++i) {
    }
}

bool TLinkHenry8X::escrever(const QByteArray& quadro)
{
    const std::lock_guard trava(m_trava);
    if (m_fd < 0) return false;
    const Clock::time_point fim = Clock::now() + kLimiteEscrita;
    qsizetype enviados = 0;
    while (enviados < quadro.size()) {
        const ssize_t n = ::send(m_fd, quadro.constData() + enviados, static_cast<size_t>(quadro.size() - enviados),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            enviados += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd espera{m_fd, POLLOUT, 0};
            if (::poll(&espera, 1, milissegundos(fim - Clock::now())) > 0) continue;
        }
        const std::string motivo = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK
                                       ? erroSistema("send", errno)
                                       : std::string("tempo de escrita esgotado");
        // The driver's next read sees the link gone and connects again; the descriptor
        // itself is closed on the driver's thread only.
        ::shutdown(m_fd, SHUT_RDWR);
        throw ELinkHenry8X("Falha ao escrever para o equipamento: " + motivo);
    }
    return true;
}

}  // namespace qv::service::henry8x
