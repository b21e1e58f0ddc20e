// Henry 8X controllers on loopback, each sending passage requests one after the other to its
// own driver over a real database: the time from a request to its answer and the requests
// answered per second. Two loads: ticket entries, each registering a stay, and validations of
// tickets without a stay, which only read. Each load runs with 100 controllers at once (a
// busy installation) and with a single controller (the everyday case, where the time is the
// driver's own and not the queue behind the other controllers). Last, an open-loop load as a
// car park sees it: 100 controllers, each sending one ticket entry per second for 30 s on a
// clock of its own, whether or not the previous one was answered.

#include "bench/bench_servico.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "service/un_Equip_Henry8X.h"
#include "tests/support/fake_henry8x.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// How many controllers ask at the same time, and how many requests each sends.
struct Carga {
    int controladores;
    int requisicoes;
};
constexpr Carga kCargaCheia{100, 50};
constexpr Carga kCargaUnica{1, 500};

using qv::bench::ambiente;
using qv::bench::ContadoresServidor;
using qv::bench::percentil;

struct Resultado {
    std::vector<double> latenciasMs;
    int semResposta = 0;
    double segundos = 0;
};

// One controller with its driver: model 1 (entry) or 7 (validator), ticket dispenser,
// casual reader 1.
struct Posto {
    Posto(int modelo, int numero) : driver(std::make_unique<TEquip_Henry8X>(*ambiente().servico))
    {
        driver->setNomeEquipamento(QStringLiteral("Totem %1").arg(numero));
        driver->setModeloEquipamento(QString::number(modelo));
        auto& params = static_cast<qv::TQVPEquipParams_Henry8X&>(driver->Params());
        params.setIPEquipamento(QStringLiteral("127.0.0.1"));
        params.setPorta(controlador.port());
        params.setModoTrabalho(0);
        params.setTipoExpedidorAcesso(2);
        params.setNumLeitoraAcesso(1);
        params.setNumLeitoraCredenciado(2);
        params.setPortaServico(0);
        driver->carregarParams(QString());
        driver->setIniciar(true);
    }

    qv::test::FakeHenry8X controlador;
    std::unique_ptr<TEquip_Henry8X> driver;
};

Resultado executar(int modelo, int rodada, Carga carga)
{
    std::vector<std::unique_ptr<Posto>> postos;
    for (int i = 0; i < carga.controladores; ++i) postos.push_back(std::make_unique<Posto>(modelo, i));
    for (auto& posto : postos) {
        // Connected, with the clock that opens every connection taken.
        if (!posto->controlador.waitForConnections(1, 30s) || !posto->controlador.nextFrame(30s))
            throw std::runtime_error("controller not reached by its driver");
    }

    std::vector<std::vector<double>> latencias(static_cast<size_t>(carga.controladores));
    std::atomic<int> semResposta{0};
    const auto inicio = std::chrono::steady_clock::now();
    std::vector<std::thread> clientes;
    for (int c = 0; c < carga.controladores; ++c) {
        clientes.emplace_back([&, c] {
            qv::test::FakeHenry8X& controlador = postos[static_cast<size_t>(c)]->controlador;
            for (int r = 0; r < carga.requisicoes; ++r) {
                // Tickets unique over both loads: round, controller and request.
                const QString chave = QStringLiteral("%1%2%3").arg(rodada).arg(c, 3, 10, QLatin1Char('0')).arg(r, 4, 10, QLatin1Char('0'));
                const QString ticket = QStringLiteral("00999999") + chave.rightJustified(12, u'0');
                const QString indice = QStringLiteral("%1").arg(r % 90 + 10);
                const auto enviado = std::chrono::steady_clock::now();
                controlador.sendText(qv::test::FakeHenry8X::onlineRequest(indice, ticket, QDateTime::currentDateTime(), 1));
                const auto resposta = controlador.nextFrame(10s);
                if (!resposta || !resposta->text.startsWith(indice)) {
                    ++semResposta;
                    continue;
                }
                latencias[static_cast<size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(resposta->received - enviado).count());
            }
        });
    }
    for (auto& cliente : clientes) cliente.join();
    Resultado resultado;
    resultado.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    for (const auto& l : latencias) resultado.latenciasMs.insert(resultado.latenciasMs.end(), l.begin(), l.end());
    resultado.semResposta = semResposta;
    return resultado;
}

// Each controller sends on its own schedule, its first request at a point of the first second
// of its own, then one per second; answers are matched to their requests by the index.
Resultado executarCargaAberta(int rodada, int controladores, int porControlador)
{
    std::vector<std::unique_ptr<Posto>> postos;
    for (int i = 0; i < controladores; ++i) postos.push_back(std::make_unique<Posto>(1, i));
    for (auto& posto : postos) {
        if (!posto->controlador.waitForConnections(1, 30s) || !posto->controlador.nextFrame(30s))
            throw std::runtime_error("controller not reached by its driver");
    }
    using Relogio = std::chrono::steady_clock;
    const ContadoresServidor antes = ContadoresServidor::ler();
    std::vector<std::vector<double>> latencias(static_cast<size_t>(controladores));
    std::atomic<int> semResposta{0};
    const Relogio::time_point inicio = Relogio::now() + 100ms;
    std::vector<std::thread> clientes;
    for (int c = 0; c < controladores; ++c) {
        clientes.emplace_back([&, c] {
            qv::test::FakeHenry8X& controlador = postos[static_cast<size_t>(c)]->controlador;
            std::map<QString, Relogio::time_point> pendentes;
            const auto receber = [&](Relogio::time_point ate) {
                while (!pendentes.empty()) {
                    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(ate - Relogio::now());
                    if (resta <= 0ms) return;
                    const auto resposta = controlador.nextFrame(resta);
                    if (!resposta) return;
                    const auto enviado = pendentes.find(resposta->text.left(2));
                    if (enviado == pendentes.end()) continue;
                    latencias[static_cast<size_t>(c)].push_back(
                        std::chrono::duration<double, std::milli>(resposta->received - enviado->second).count());
                    pendentes.erase(enviado);
                }
            };
            const auto fase = std::chrono::milliseconds(c * 1000 / controladores);
            for (int r = 0; r < porControlador; ++r) {
                const Relogio::time_point quando = inicio + fase + std::chrono::seconds(r);
                receber(quando);
                std::this_thread::sleep_until(quando);
                const QString chave = QStringLiteral("%1%2%3").arg(rodada).arg(c, 3, 10, QLatin1Char('0')).arg(r, 4, 10, QLatin1Char('0'));
                const QString ticket = QStringLiteral("00999999") + chave.rightJustified(12, u'0');
                const QString indice = QStringLiteral("%1").arg(r % 90 + 10);
                pendentes[indice] = Relogio::now();
                controlador.sendText(qv::test::FakeHenry8X::onlineRequest(indice, ticket, QDateTime::currentDateTime(), 1));
            }
            receber(Relogio::now() + 10s);
            semResposta += static_cast<int>(pendentes.size());
        });
    }
    for (auto& cliente : clientes) cliente.join();
    ContadoresServidor::relatar(antes, static_cast<double>(controladores) * porControlador, "request");
    qv::bench::relatarCargaDaMaquina();
    Resultado resultado;
    resultado.segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
    for (const auto& l : latencias) resultado.latenciasMs.insert(resultado.latenciasMs.end(), l.begin(), l.end());
    resultado.semResposta = semResposta;
    return resultado;
}

int proximaRodada()
{
    static int rodada = 1;
    return rodada++;
}

void relatar(benchmark::State& state, const Resultado& r, const char* nome, Carga carga)
{
    const double mediana = percentil(r.latenciasMs, 0.5);
    const double p99 = percentil(r.latenciasMs, 0.99);
    const double porSegundo = static_cast<double>(r.latenciasMs.size()) / r.segundos;
    state.SetIterationTime(r.segundos);
    state.counters["median_ms"] = mediana;
    state.counters["p99_ms"] = p99;
    state.counters["answers_per_s"] = porSegundo;
    state.counters["unanswered"] = r.semResposta;
    std::printf("%s: %d controllers x %d requests: %zu answered, %d unanswered; median %.2f ms, p99 %.2f ms, "
                "%.0f answers/s\n",
                nome, carga.controladores, carga.requisicoes, r.latenciasMs.size(), r.semResposta, mediana, p99,
                porSegundo);
}

void passagens(benchmark::State& state, int modelo, Carga carga, const char* nome)
{
    for (auto _ : state) relatar(state, executar(modelo, proximaRodada(), carga), nome, carga);
}

void cargaAberta(benchmark::State& state)
{
    constexpr Carga carga{100, 30};
    for (auto _ : state) {
        relatar(state, executarCargaAberta(proximaRodada(), carga.controladores, carga.requisicoes),
                "open load, one ticket entry per controller per second", carga);
    }
}

constexpr const char* kEntradas = "ticket entries (a stay registered per request)";
constexpr const char* kValidacoes = "validations without a stay (reads only)";

void entradas(benchmark::State& state)
{
    passagens(state, 1, kCargaCheia, kEntradas);
}
void validacoesSemEstadia(benchmark::State& state)
{
    passagens(state, qv::service::henry8x::kModeloValidador, kCargaCheia, kValidacoes);
}
void entradasUmControlador(benchmark::State& state)
{
    passagens(state, 1, kCargaUnica, kEntradas);
}
void validacoesUmControlador(benchmark::State& state)
{
    passagens(state, qv::service::henry8x::kModeloValidador, kCargaUnica, kValidacoes);
}

BENCHMARK(entradas)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(validacoesSemEstadia)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(entradasUmControlador)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(validacoesUmControlador)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(cargaAberta)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
