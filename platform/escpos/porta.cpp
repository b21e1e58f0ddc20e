#include "platform/escpos/porta.h"

#include "platform/escpos/erro.h"

#include <cups/cups.h>

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace qv::escpos {
namespace {

using Relogio = std::chrono::steady_clock;

const QString kLigacaoEncerrada = QStringLiteral("a impressora encerrou a conexão");

// What the operator reads for a system error code.
QString causa(int erro)
{
    switch (erro) {
    case ECONNREFUSED: return QStringLiteral("conexão recusada");
    case ETIMEDOUT: return QStringLiteral("tempo esgotado");
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
    case ENETDOWN: return QStringLiteral("impressora inacessível pela rede");
    case ENOENT:
    case ENODEV:
    case ENXIO: return QStringLiteral("dispositivo não encontrado");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("sem permissão de acesso");
    case EBUSY: return QStringLiteral("dispositivo em uso");
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED: return kLigacaoEncerrada;
    default: return QStringLiteral("falha de comunicação");
    }
}

ErroImpressora erroSistema(const QString& oQue, const QString& porta, int erro)
{
    return ErroImpressora(QStringLiteral("%1 (%2): %3.").arg(oQue, porta, causa(erro)),
                          QStringLiteral("%1 (%2): %3").arg(oQue, porta, QString::fromLocal8Bit(std::strerror(erro))));
}

class Descritor {
public:
    explicit Descritor(int fd) : m_fd(fd) {}
    ~Descritor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Waits until the descriptor is ready for `eventos` or the deadline passes; false on timeout.
bool esperar(int fd, short eventos, Relogio::time_point limite)
{
    for (;;) {
        const auto resta = std::chrono::ceil<std::chrono::milliseconds>(limite - Relogio::now());
        if (resta.count() <= 0) return false;
        pollfd p{fd, eventos, 0};
        const int r = ::poll(&p, 1, static_cast<int>(resta.count()));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

// A descriptor in non-blocking mode: files, devices and sockets. A slow printer may take
// long over a long job; only a printer that takes no byte for the write limit fails.
class PortaDescritor final : public Porta {
public:
    enum class Tipo { Arquivo, Serial, Socket };

    PortaDescritor(int fd, QString nome, std::chrono::milliseconds limiteEscrita, Tipo tipo)
        : m_fd(fd), m_nome(std::move(nome)), m_limite(limiteEscrita), m_tipo(tipo) {}

    void setTipo(Tipo tipo) { m_tipo = tipo; }
    void setPodeResponder(bool pode) { m_podeResponder = pode; }

    std::optional<QByteArray> perguntar(QByteArrayView pedido, const std::function<bool(QByteArrayView)>& completa,
                                        std::chrono::milliseconds limite) override
    {
        if (!m_podeResponder) return std::nullopt;
        escrever(pedido);
        const auto fim = Relogio::now() + limite;
        QByteArray resposta;
        char buf[256];
        for (;;) {
            const ssize_t n = m_tipo == Tipo::Socket ? ::recv(m_fd.get(), buf, sizeof buf, 0)
                                                     : ::read(m_fd.get(), buf, sizeof buf);
            if (n > 0) {
                resposta.append(buf, n);
                if (completa(resposta)) return resposta;
                continue;
            }
            // A device that is no line has no way back when it reads as end of file.
            if (n == 0 && m_tipo == Tipo::Arquivo && resposta.isEmpty()) return std::nullopt;
            if (n == 0) throw falhaImpressao(kLigacaoEncerrada);
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                throw erroSistema(QStringLiteral("Erro ao imprimir"), m_nome, errno);
            }
            if (!esperar(m_fd.get(), POLLIN, fim)) throw falhaImpressao(QStringLiteral("a impressora não respondeu"));
        }
    }

    void escrever(QByteArrayView bytes) override
    {
        auto limite = Relogio::now() + m_limite;
        const char* p = bytes.data();
        qsizetype resta = bytes.size();
        while (resta > 0) {
            const ssize_t n = m_tipo == Tipo::Socket ? ::send(m_fd.get(), p, static_cast<size_t>(resta), MSG_NOSIGNAL)
                                                     : ::write(m_fd.get(), p, static_cast<size_t>(resta));
            if (n > 0) {
                p += n;
                resta -= n;
                limite = Relogio::now() + m_limite;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                throw erroSistema(QStringLiteral("Erro ao imprimir"), m_nome, errno);
            }
            if (!esperar(m_fd.get(), POLLOUT, limite)) throw tempoEsgotado();
        }
    }

    void concluir() override
    {
        if (m_tipo == Tipo::Socket) ::shutdown(m_fd.get(), SHUT_WR);
        if (m_tipo == Tipo::Serial) esvaziarSaida();
    }

private:
    ErroImpressora falhaImpressao(const QString& motivo) const
    {
        return ErroImpressora(QStringLiteral("Erro ao imprimir (%1): %2.").arg(m_nome, motivo));
    }

    ErroImpressora tempoEsgotado() const
    {
        return ErroImpressora(QStringLiteral("Tempo esgotado ao escrever na impressora (%1).").arg(m_nome));
    }

    // Waits while the serial line sends what is queued, so that closing the device never
    // blocks; a line that stops sending is flushed.
    void esvaziarSaida()
    {
        auto limite = Relogio::now() + m_limite;
        int antes = -1;
        for (;;) {
            int fila = 0;
            if (::ioctl(m_fd.get(), TIOCOUTQ, &fila) != 0 || fila <= 0) return;
            if (fila != antes) {
                antes = fila;
                limite = Relogio::now() + m_limite;
            } else if (Relogio::now() >= limite) {
                ::tcflush(m_fd.get(), TCOFLUSH);
                throw tempoEsgotado();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    Descritor m_fd;
    QString m_nome;
    std::chrono::milliseconds m_limite;
    Tipo m_tipo;
    bool m_podeResponder = false;
};

void configurarSerial(int fd, const QString& nome)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        throw erroSistema(QStringLiteral("Erro ao configurar a porta serial"), nome, errno);
    }
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        throw erroSistema(QStringLiteral("Erro ao configurar a porta serial"), nome, errno);
    }
}

// A device the printer can answer on is opened for reading too; one that only takes writing
// (a one-way device node) still prints, unconfirmed.
std::unique_ptr<Porta> abrirDispositivo(const QString& caminho, const LimitesTempo& limites)
{
    const QByteArray nome = QFile::encodeName(caminho);
    constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const bool perguntar = limites.resposta.count() > 0;
    int fd = perguntar ? ::open(nome.constData(), O_RDWR | kFlags) : -1;
    const bool leitura = fd >= 0;
    if (!leitura && (!perguntar || errno == EACCES || errno == EPERM || errno == EINVAL || errno == EROFS)) {
        fd = ::open(nome.constData(), O_WRONLY | kFlags);
    }
    if (fd < 0) throw erroSistema(QStringLiteral("Erro ao abrir a impressora"), caminho, errno);
    auto porta = std::make_unique<PortaDescritor>(fd, caminho, limites.escrever, PortaDescritor::Tipo::Arquivo);
    if (::isatty(fd)) {
        configurarSerial(fd, caminho);
        porta->setTipo(PortaDescritor::Tipo::Serial);
        // What the printer sent before this job does not answer it.
        if (leitura) ::tcflush(fd, TCIFLUSH);
    }
    porta->setPodeResponder(leitura);
    return porta;
}

std::unique_ptr<Porta> abrirArquivo(const QString& caminho, const LimitesTempo& limites)
{
    const QByteArray nome = QFile::encodeName(caminho);
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) throw erroSistema(QStringLiteral("Erro ao abrir o arquivo da impressora"), caminho, errno);
    return std::make_unique<PortaDescritor>(fd, caminho, limites.escrever, PortaDescritor::Tipo::Arquivo);
}

struct AddrInfo {
    addrinfo* lista = nullptr;
    ~AddrInfo()
    {
        if (lista) ::freeaddrinfo(lista);
    }
};

std::unique_ptr<Porta> abrirTcp(const QString& host, quint16 numero, const LimitesTempo& limites)
{
    const QString nome = QStringLiteral("tcp:%1:%2").arg(host).arg(numero);
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    AddrInfo ai;
    const int r = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(numero).constData(), &dicas, &ai.lista);
    if (r != 0) {
        throw ErroImpressora(QStringLiteral("Impressora não encontrada (%1): endereço não encontrado.").arg(nome),
                             QStringLiteral("Impressora não encontrada (%1): %2").arg(nome, QString::fromLocal8Bit(::gai_strerror(r))));
    }
    const auto limite = Relogio::now() + limites.abrir;
    int ultimoErro = ETIMEDOUT;
    for (addrinfo* a = ai.lista; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            ultimoErro = errno;
            continue;
        }
        auto porta = std::make_unique<PortaDescritor>(fd, nome, limites.escrever, PortaDescritor::Tipo::Socket);
        porta->setPodeResponder(true);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return porta;
        if (errno != EINPROGRESS) {
            ultimoErro = errno;
            continue;
        }
        if (!esperar(fd, POLLOUT, limite)) {
            ultimoErro = ETIMEDOUT;
            break;
        }
        int so = 0;
        socklen_t len = sizeof so;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &len);
        if (so == 0) return porta;
        ultimoErro = so;
    }
    throw erroSistema(QStringLiteral("Impressora não encontrada"), nome, ultimoErro);
}

// A raw CUPS job: the bytes are gathered and submitted whole by concluir().
class PortaCups final : public Porta {
public:
    PortaCups(const QString& fila, const LimitesTempo& limites, const QString& titulo)
        : m_fila(fila.toUtf8()), m_titulo(titulo.toUtf8()), m_nome(fila)
    {
        const int ms = static_cast<int>(limites.abrir.count());
        m_http = ::httpConnect2(::cupsServer(), ::ippPort(), nullptr, AF_UNSPEC, ::cupsEncryption(), 1, ms, nullptr);
        if (!m_http) throw ErroImpressora(QStringLiteral("Impressora não encontrada (%1): servidor de impressão fora do ar.").arg(m_nome));
        ::httpSetTimeout(m_http, static_cast<double>(limites.escrever.count()) / 1000.0, nullptr, nullptr);
        cups_dest_t* destino = ::cupsGetNamedDest(m_http, m_fila.constData(), nullptr);
        if (!destino) {
            ::httpClose(m_http);
            throw ErroImpressora(QStringLiteral("Impressora não encontrada (%1).").arg(m_nome));
        }
        ::cupsFreeDests(1, destino);
    }
    ~PortaCups() override { ::httpClose(m_http); }

    void escrever(QByteArrayView bytes) override { m_dados += bytes; }

    void concluir() override
    {
        const int job = ::cupsCreateJob(m_http, m_fila.constData(), m_titulo.constData(), 0, nullptr);
        if (job <= 0) falhou();
        if (::cupsStartDocument(m_http, m_fila.constData(), job, m_titulo.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) falhou();
        if (::cupsWriteRequestData(m_http, m_dados.constData(), static_cast<size_t>(m_dados.size())) != HTTP_STATUS_CONTINUE) falhou();
        if (::cupsFinishDocument(m_http, m_fila.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) falhou();
    }

private:
    [[noreturn]] void falhou() const
    {
        throw ErroImpressora(QStringLiteral("Erro ao imprimir na fila %1: falha do servidor de impressão.").arg(m_nome),
                             QStringLiteral("Erro ao imprimir na fila %1: %2").arg(m_nome, QString::fromUtf8(::cupsLastErrorString())));
    }

    QByteArray m_fila;
    QByteArray m_titulo;
    QString m_nome;
    http_t* m_http = nullptr;
    QByteArray m_dados;
};

}  // namespace

std::optional<QByteArray> Porta::perguntar(QByteArrayView, const std::function<bool(QByteArrayView)>&,
                                          std::chrono::milliseconds)
{
    return std::nullopt;
}

EnderecoPorta interpretarPorta(const QString& porta)
{
    const QString p = porta.trimmed();
    if (p.isEmpty()) throw ErroImpressora(QStringLiteral("Porta da impressora não informada."));
    if (p.startsWith(u"tcp:", Qt::CaseInsensitive)) {
        const QString resto = p.mid(4);
        const qsizetype dp = resto.lastIndexOf(u':');
        bool ok = false;
        const uint numero = dp > 0 ? resto.mid(dp + 1).toUInt(&ok) : 0;
        QString host = dp > 0 ? resto.left(dp) : QString();
        if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
        if (!ok || numero == 0 || numero > 65535 || host.isEmpty()) {
            throw ErroImpressora(QStringLiteral("Porta de rede da impressora inválida: %1").arg(p));
        }
        return {TipoPorta::Tcp, host, static_cast<quint16>(numero)};
    }
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = com.match(p); m.hasMatch()) {
        return {TipoPorta::Dispositivo, QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1), 0};
    }
    if (p.startsWith(u"/dev/")) return {TipoPorta::Dispositivo, p, 0};
    if (p.startsWith(u'/')) return {TipoPorta::Arquivo, p, 0};
    return {TipoPorta::Cups, p, 0};
}

std::unique_ptr<Porta> abrirPorta(const QString& porta, const LimitesTempo& limites, const QString& tituloTrabalho)
{
    const EnderecoPorta e = interpretarPorta(porta);
    switch (e.tipo) {
    case TipoPorta::Dispositivo: return abrirDispositivo(e.caminho, limites);
    case TipoPorta::Arquivo: return abrirArquivo(e.caminho, limites);
    case TipoPorta::Tcp: return abrirTcp(e.caminho, e.portaTcp, limites);
    case TipoPorta::Cups: return abrirFilaCups(e.caminho, limites, tituloTrabalho);
    }
    throw ErroImpressora(QStringLiteral("Porta da impressora inválida: %1").arg(porta));
}

std::unique_ptr<Porta> abrirFilaCups(const QString& fila, const LimitesTempo& limites, const QString& tituloTrabalho)
{
    return std::make_unique<PortaCups>(fila, limites, tituloTrabalho);
}

}  // namespace qv::escpos
