#pragma once
// A network printer on loopback: accepts connections one after another and keeps what each
// sent, with the time its last byte arrived. Optionally never reads (a stuck printer).

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::test {

class ReceptorTcp {
public:
    explicit ReceptorTcp(bool lerDados = true);
    ~ReceptorTcp();
    ReceptorTcp(const ReceptorTcp&) = delete;
    ReceptorTcp& operator=(const ReceptorTcp&) = delete;

    quint16 porta() const { return m_porta; }
    // Waits up to the limit for the connection of that index to end; empty on timeout.
    QByteArray recebido(std::size_t conexao, std::chrono::milliseconds limite = std::chrono::seconds(5));
    // When the last byte of that connection arrived (after recebido() answered it).
    std::chrono::steady_clock::time_point ultimoByte(std::size_t conexao) const;

private:
    void executar();

    int m_escuta = -1;
    quint16 m_porta = 0;
    bool m_lerDados;
    std::atomic<bool> m_parar{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    struct Conexao {
        QByteArray dados;
        std::chrono::steady_clock::time_point ultimoByte;
    };
    std::vector<Conexao> m_conexoes;
    std::vector<int> m_abertas;
    std::thread m_thread;
};

}  // namespace qv::test
