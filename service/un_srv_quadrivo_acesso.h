#pragma once
// The service module of the equipment daemon: start and stop handlers and the refresh timer
// that keeps the database connected and runs the loader's passes; the command ports'
// settings.

#include "core/un_estatisticas_indices.h"
#include "service/un_AtualizaEquipamento.h"

#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class TApp;
class TDBFuncoesFIB;
class TFuncoes;

// Timings of the service. The refresh interval after the first connection may be shortened
// for tests through the environment variable QUADRIVO_SRV_INTERVALO_MS (milliseconds).
struct TOpcoesServico {
    std::chrono::milliseconds intervaloInicial{5000};
    std::chrono::milliseconds intervaloConectado{300000};
    // How long the stop waits for the drivers before it disconnects the database.
    std::chrono::milliseconds limiteFinalizacao{10000};
    // How often the indexes' statistics are recomputed while the service runs (the first
    // time at the first tick that finds the database connected).
    std::chrono::milliseconds intervaloEstatisticas{std::chrono::hours(24)};

    static TOpcoesServico doAmbiente();
};

// The command ports' settings in "CONFIG.INI", section SVRACESSO (missing keys are written
// with their defaults): HOSTSPERMITIDOS "127.0.0.1,::1" (addresses or subnets, separated by
// commas), MAXCONEXOES "8" per port (at most 1024), MAXCONEXOESLEITORAS "256" for the
// card-terminal listener (at most 1024), MAXBYTESCOMANDO "256" (at most 65536),
// TEMPOOCIOSO "600" seconds (at most one day). A value that is no valid number keeps its
// default and is written to the text log; a larger one is taken as the most.
TConfigPortaServico lerConfigPortaServico(const TFuncoes& funcoes);

class Tsrv_quadrivo_01 {
public:
    static constexpr QLatin1StringView kNome{"srv_quadrivo_01"};
    static constexpr QLatin1StringView kNomeExibicao{"RQ57 Zarezarare - Servidor Quadrivo"};

    // `app` holds the connection of the timer's thread, `db` the helper bound to it.
    Tsrv_quadrivo_01(TApp& app, TDBFuncoesFIB& db, const TAmbienteServico& ambiente, TTabelaDrivers drivers,
                     TOpcoesServico opcoes = {});
    ~Tsrv_quadrivo_01();
    Tsrv_quadrivo_01(const Tsrv_quadrivo_01&) = delete;
    Tsrv_quadrivo_01& operator=(const Tsrv_quadrivo_01&) = delete;

    // Creates the loader and starts the timer; needs the thread's event loop to tick.
    void ServiceStart();
    // Ends the drivers (waiting up to the limit), then disconnects the database. False when
    // a driver did not end in time: the process must then end without running destructors.
    bool ServiceStop();
    // One tick: reconnect when needed, then a pass.
    void tmAtualizandoRegraEquipamentoTimer();

    std::chrono::milliseconds intervalo() const { return tmAtualizandoRegraEquipamento.intervalAsDuration(); }

private:
    TApp& FApp;
    TDBFuncoesFIB& FDB;
    const TAmbienteServico& FAmbiente;
    TTabelaDrivers FDrivers;
    TOpcoesServico FOpcoes;
    QTimer tmAtualizandoRegraEquipamento;
    std::unique_ptr<TAtualizaEquipamento> FAtualizandoEquipamento;
    TRecalculoEstatisticas FEstatisticas;
    std::optional<std::chrono::steady_clock::time_point> FUltimasEstatisticas;
};
