#include "platform/net/command_sender.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A loopback listener that keeps what each connection sent until it closed.
class Ouvinte {
public:
    explicit Ouvinte(int conexoes)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_porta = ntohs(a.sin_port);
        m_thread = std::thread([this, conexoes] {
            for (int i = 0; i < conexoes; ++i) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0) return;
                QByteArray recebido;
                char buf[64];
                ssize_t n;
                while ((n = ::read(c, buf, sizeof buf)) > 0) recebido.append(buf, n);
                ::close(c);
                recebidos.push_back(recebido);
            }
        });
    }
    ~Ouvinte()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    quint16 porta() const { return m_porta; }
    void aguardar() { m_thread.join(); m_thread = std::thread([] {}); }

    std::vector<QByteArray> recebidos;

private:
    int m_fd = -1;
    quint16 m_porta = 0;
    std::thread m_thread;
};

TEST(CommandSender, OneConnectionPerCommandWithTheBytesAlone)
{
    Ouvinte ouvinte(2);
    {
        qv::net::CommandSender sender(QStringLiteral("127.0.0.1"), ouvinte.porta());
        sender.send("ACS-LIBERAR");
        sender.send("ACS-LIBERAR");
        ASSERT_TRUE(sender.waitIdle(5s));
        EXPECT_EQ(sender.sentCount(), 2);
    }
    ouvinte.aguardar();
    ASSERT_EQ(ouvinte.recebidos.size(), 2u);
    for (const QByteArray& r : ouvinte.recebidos) EXPECT_EQ(r, QByteArray("ACS-LIBERAR"));
}

TEST(CommandSender, FailuresAreSilentAndNeverHoldTheCaller)
{
    // A port nobody listens on: refused at once.
    quint16 fechada = 0;
    {
        Ouvinte temporario(0);
        fechada = temporario.porta();
    }
    struct Caso {
        const char* nome;
        QString host;
        quint16 porta;
    };
    const Caso casos[] = {
        {"refused", QStringLiteral("127.0.0.1"), fechada},
        {"no route (documentation address)", QStringLiteral("192.0.2.1"), 6000},
        {"unknown name", QStringLiteral("host.invalid"), 6000},
        {"no host", QString(), 6000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto inicio = std::chrono::steady_clock::now();
        {
            qv::net::CommandSender sender(c.host, c.porta, {300ms, 300ms});
            sender.send("ACS-LIBERAR");
            // Well under the 300 ms a send that waited for the connection would take.
            EXPECT_LT(std::chrono::steady_clock::now() - inicio, 150ms);
            EXPECT_TRUE(sender.waitIdle(3s));
            EXPECT_EQ(sender.sentCount(), 0);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s);
    }
}

// A peer that takes no more connections (its queue is full, new ones are never answered):
// the default limit gives the command up after about one second.
TEST(CommandSender, ConnectThatHangsIsGivenUpAfterAboutOneSecond)
{
    const int ouvinte = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(ouvinte, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(ouvinte, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(ouvinte, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> cheios;
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        cheios.push_back(c);
    }
    std::this_thread::sleep_for(100ms);

    const auto inicio = std::chrono::steady_clock::now();
    {
        qv::net::CommandSender sender(QStringLiteral("127.0.0.1"), ntohs(a.sin_port));
        sender.send("ACS-LIBERAR");
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 300ms);
        ASSERT_TRUE(sender.waitIdle(5s));
        EXPECT_EQ(sender.sentCount(), 0);
    }
    const auto gasto = std::chrono::steady_clock::now() - inicio;
    EXPECT_GE(gasto, 900ms);
    EXPECT_LT(gasto, 1500ms);
    for (const int c : cheios) ::close(c);
    ::close(ouvinte);
}

}  // namespace
