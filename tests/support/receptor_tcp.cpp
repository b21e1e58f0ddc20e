#include "tests/support/receptor_tcp.h"

#include <arpa/inet.h>
#include <algorithm>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

ReceptorTcp::ReceptorTcp(bool lerDados, quint16 porta) : m_lerDados(lerDados)
{
    m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int sim = 1;
    if (m_escuta >= 0) ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(porta);
    socklen_t len = sizeof a;
    if (m_escuta < 0 || ::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_escuta, 8) != 0
        || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        throw std::runtime_error("loopback listener");
    }
    m_porta = ntohs(a.sin_port);
    m_thread = std::thread([this] { executar(); });
}

ReceptorTcp::~ReceptorTcp()
{
    m_parar = true;
    m_thread.join();
    for (int fd : m_abertas) ::close(fd);
    ::close(m_escuta);
}

void ReceptorTcp::executar()
{
    while (!m_parar) {
        pollfd p{m_escuta, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (!m_lerDados) {
            m_abertas.push_back(fd);
            continue;
        }
        Conexao c;
        char buf[65536];
        const qsizetype cair = m_cairApos;
        qsizetype analisado = 0;
        while (!m_parar) {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 50) <= 0) continue;
            const std::size_t cabe = cair > 0 ? static_cast<std::size_t>(cair - c.dados.size()) : sizeof buf;
            const ssize_t n = ::read(fd, buf, std::min(cabe, sizeof buf));
            if (n <= 0) break;
            c.dados.append(buf, n);
            c.ultimoByte = std::chrono::steady_clock::now();
            if (cair > 0 && c.dados.size() >= cair) break;
            responderStatus(fd, c.dados, analisado);
        }
        ::close(fd);
        {
            std::lock_guard lock(m_mutex);
            m_conexoes.push_back(std::move(c));
        }
        m_cond.notify_all();
    }
}

// DLE EOT n: one status byte of the form 0xx1xx10; paper out sets the paper-end bits of the
// paper sensor (n = 4) and of the offline cause (n = 2), and offline in the printer status.
void ReceptorTcp::responderStatus(int fd, const QByteArray& dados, qsizetype& analisado) const
{
    for (; analisado + 2 < dados.size(); ++analisado) {
        if (dados[analisado] != '\x10' || dados[analisado + 1] != '\x04') continue;
        const char n = dados[analisado + 2];
        if (n < 1 || n > 4) continue;
        static constexpr quint8 kSemPapel[] = {0x08, 0x20, 0x00, 0x60};
        const auto status = static_cast<char>(0x12 | (m_semPapel ? kSemPapel[n - 1] : 0));
        ::send(fd, &status, 1, MSG_NOSIGNAL);
    }
}

QByteArray ReceptorTcp::recebido(std::size_t conexao, std::chrono::milliseconds limite)
{
    std::unique_lock lock(m_mutex);
    if (!m_cond.wait_for(lock, limite, [&] { return m_conexoes.size() > conexao; })) return {};
    return m_conexoes[conexao].dados;
}

std::chrono::steady_clock::time_point ReceptorTcp::ultimoByte(std::size_t conexao) const
{
    std::lock_guard lock(m_mutex);
    return m_conexoes.at(conexao).ultimoByte;
}

}  // namespace qv::test
