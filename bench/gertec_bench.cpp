// Gertec G2 card terminals on loopback, all served by the service's one listener thread over a
// real database: the time from a card's text to its final answer, and the cards answered per
// second. Two loads: one terminal reading one card after the other (the time of a card alone),
// then rush hour: 20 entry lanes, each reading a card a second for 60 s on a clock of its own,
// whether or not the previous answer came. bench_henry8x_bench's open load, run beside this one,
// gives the Henry 8X figures of the same machine.

#include "bench/bench_servico.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "service/un_QVPEquip_GertecBuscaPrecoG2.h"
#include "tests/support/fake_gertec.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using qv::bench::ambiente;
using qv::bench::ContadoresServidor;
using qv::bench::percentil;
using Relogio = std::chrono::steady_clock;

const QByteArray kSaudacao = "#ok#alwayslive";
const QByteArray kRespostas = "#LIBERADO|0#L I B E R A D O|0";

struct Resultado {
    std::vector<double> latenciasMs;
    int semResposta = 0;
    double segundos = 0;
};

// The entry lane's equipment, listening on a free port.
struct Leitora {
    Leitora()
    {
        // The listener's thread runs an event loop.
        qv::test::ensureCoreApplication();
        driver = std::make_unique<TQVPEquip_GertecBuscaPrecoG2>(*ambiente().servico, 0);
        driver->setNomeEquipamento(QStringLiteral("Entrada G2"));
        driver->carregarParams(QStringLiteral("nm_param\tvl_param\r\nNU_ACAO\t2\r\nNU_PORTASERVICO\t0\r\n"));
        driver->setIniciar(true);
        const auto limite = Relogio::now() + 30s;
        while (driver->portaEscutada() == 0) {
            if (Relogio::now() > limite) throw std::runtime_error("the card listener did not open");
            std::this_thread::sleep_for(10ms);
        }
    }
    std::unique_ptr<TQVPEquip_GertecBuscaPrecoG2> driver;
};

// Active cards of car code "1" + lane + sequence, unique over the loads, in one transaction.
std::vector<QString> novosCartoes(int rodada, int pista, int quantos)
{
    qv::fb::Transaction trans(*ambiente().banco.db().getDatabase());
    qv::fb::Statement insercao(trans, QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, GEN_SITUACAO_ID) "
                                                     "values (gen_id(GEN_ACS_SMARTCARD_ID, 1), :NUM, 1)"));
    std::vector<QString> cartoes;
    for (int i = 0; i < quantos; ++i) {
        cartoes.push_back(QStringLiteral("1%1%2%3").arg(rodada).arg(pista, 2, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0')));
        insercao.setParam(QStringLiteral("NUM"), cartoes.back());
        insercao.execute();
    }
    trans.commit();
    return cartoes;
}

std::unique_ptr<qv::test::FakeGertec> conectar(quint16 porta)
{
    auto terminal = std::make_unique<qv::test::FakeGertec>(porta);
    if (!terminal->expect(kSaudacao, 30s)) throw std::runtime_error("terminal not greeted");
    return terminal;
}

// One terminal, each card sent once the one before was answered.
Resultado umCartaoPorVez(const Leitora& leitora, int rodada, int quantos)
{
    const std::vector<QString> cartoes = novosCartoes(rodada, 0, quantos);
    auto terminal = conectar(leitora.driver->portaEscutada());
    Resultado r;
    const auto inicio = Relogio::now();
    for (const QString& cartao : cartoes) {
        const auto enviado = Relogio::now();
        terminal->send(QByteArrayLiteral("#") + cartao.toLatin1());
        if (!terminal->expect(kRespostas, 10s)) {
            ++r.semResposta;
            terminal->drain(1s);
            continue;
        }
        r.latenciasMs.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - enviado).count());
    }
    r.segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
    return r;
}

// Each lane reads a card a second from a point of the first second of its own; its answers
// come in order, so each one is matched to the oldest card not answered yet.
Resultado pistasAbertas(const Leitora& leitora, int rodada, int pistas, int segundos)
{
    struct Pista {
        std::vector<QString> cartoes;
        std::unique_ptr<qv::test::FakeGertec> terminal;
        std::mutex trava;
        std::deque<Relogio::time_point> pendentes;
        std::vector<double> latencias;
        std::atomic<bool> enviouTudo{false};
    };
    std::vector<std::unique_ptr<Pista>> todas;
    for (int p = 0; p < pistas; ++p) {
        auto pista = std::make_unique<Pista>();
        pista->cartoes = novosCartoes(rodada, p, segundos);
        pista->terminal = conectar(leitora.driver->portaEscutada());
        todas.push_back(std::move(pista));
    }
    const ContadoresServidor antes = ContadoresServidor::ler();
    const Relogio::time_point inicio = Relogio::now() + 100ms;
    std::vector<std::thread> threads;
    for (int p = 0; p < pistas; ++p) {
        Pista& pista = *todas[static_cast<size_t>(p)];
        threads.emplace_back([&pista, inicio, p, pistas] {
            const auto fase = std::chrono::milliseconds(p * 1000 / pistas);
            for (size_t i = 0; i < pista.cartoes.size(); ++i) {
                std::this_thread::sleep_until(inicio + fase + std::chrono::seconds(i));
                {
                    const std::lock_guard trava(pista.trava);
                    pista.pendentes.push_back(Relogio::now());
                }
                try {
                    pista.terminal->send(QByteArrayLiteral("#") + pista.cartoes[i].toLatin1());
                } catch (const std::runtime_error&) {
                    // The listener closed the lane (its texts piled up past the limit): the
                    // cards not answered count as missing.
                    break;
                }
            }
            pista.enviouTudo = true;
        });
        threads.emplace_back([&pista] {
            // Answers still due 10 s after the last card are counted as missing.
            Relogio::time_point limite = Relogio::time_point::max();
            while (Relogio::now() < limite) {
                if (pista.enviouTudo && limite == Relogio::time_point::max()) limite = Relogio::now() + 10s;
                {
                    const std::lock_guard trava(pista.trava);
                    if (pista.enviouTudo && pista.pendentes.empty()) return;
                }
                if (!pista.terminal->expect(kRespostas, 100ms)) continue;
                const auto agora = Relogio::now();
                const std::lock_guard trava(pista.trava);
                if (pista.pendentes.empty()) continue;
                pista.latencias.push_back(std::chrono::duration<double, std::milli>(agora - pista.pendentes.front()).count());
                pista.pendentes.pop_front();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    ContadoresServidor::relatar(antes, static_cast<double>(pistas) * segundos, "card");
    qv::bench::relatarCargaDaMaquina();
    Resultado r;
    r.segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
    for (const auto& pista : todas) {
        r.latenciasMs.insert(r.latenciasMs.end(), pista->latencias.begin(), pista->latencias.end());
        r.semResposta += static_cast<int>(pista->pendentes.size());
    }
    return r;
}

void relatar(benchmark::State& state, const Resultado& r, const char* nome)
{
    const double mediana = percentil(r.latenciasMs, 0.5);
    const double p99 = percentil(r.latenciasMs, 0.99);
    state.SetIterationTime(r.segundos);
    state.counters["median_ms"] = mediana;
    state.counters["p99_ms"] = p99;
    state.counters["answered"] = static_cast<double>(r.latenciasMs.size());
    state.counters["unanswered"] = r.semResposta;
    std::printf("%s: %zu cards answered, %d unanswered; median %.1f ms, p99 %.1f ms, %.1f cards/s\n", nome,
                r.latenciasMs.size(), r.semResposta, mediana, p99,
                static_cast<double>(r.latenciasMs.size()) / r.segundos);
}

void cartaoSozinho(benchmark::State& state)
{
    for (auto _ : state) {
        const Leitora leitora;
        relatar(state, umCartaoPorVez(leitora, 1, 200), "one terminal, one card at a time");
    }
}

void horaDoRush(benchmark::State& state)
{
    for (auto _ : state) {
        const Leitora leitora;
        relatar(state, pistasAbertas(leitora, 2, 20, 60), "20 lanes, a card a second each for 60 s");
    }
}

BENCHMARK(cartaoSozinho)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(horaDoRush)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
