#pragma once
// A network printer on loopback: accepts connections one after another and keeps what each
// sent, with the time its last byte arrived, and answers the real-time status request
// (DLE EOT n) as an ESC/POS printer does, with paper or without. Optionally never reads (a
// stuck printer, or one out of paper that stops taking bytes), or drops each link after a
// number of bytes (switched off in the middle of a job).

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
    // `porta` 0: any free port; another: that one (a printer back on its address).
    explicit ReceptorTcp(bool lerDados = true, quint16 porta = 0);
    ~ReceptorTcp();
    ReceptorTcp(const ReceptorTcp&) = delete;
    ReceptorTcp& operator=(const ReceptorTcp&) = delete;

    quint16 porta() const { return m_porta; }
    // The status answers of later requests say the paper is out.
    void semPapel(bool sem) { m_semPapel = sem; }
    // Each later link is closed once that many bytes arrived (0: never).
    void cairApos(qsizetype bytes) { m_cairApos = bytes; }
    // Waits up to the limit for the connection of that index to end; empty on timeout.
    QByteArray recebido(std::size_t conexao, std::chrono::milliseconds limite = std::chrono::seconds(5));
    // When the last byte of that connection arrived (after recebido() answered it).
    std::chrono::steady_clock::time_point ultimoByte(std::size_t conexao) const;

private:
    void executar();
    void responderStatus(int fd, const QByteArray& dados, qsizetype& analisado) const;

    int m_escuta = -1;
    quint16 m_porta = 0;
    bool m_lerDados;
    std::atomic<bool> m_semPapel{false};
    std::atomic<qsizetype> m_cairApos{0};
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
