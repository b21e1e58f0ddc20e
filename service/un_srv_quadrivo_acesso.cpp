/*
 * Keeps the service's database connected and its equipment drivers refreshed from a timer, and
 * reads the command ports' limits. The start handler creates the loader and arms the timer; each
 * tick stops the timer, connects if needed, runs a loader pass, may begin a statistics
 * recalculation and arms the timer again, so the wait counts from the end of the work. The stop
 * handler halts the timer, the drivers and the statistics before it disconnects the database.
 */
#include "service/un_srv_quadrivo_acesso.h"

#include "core/App.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/fb/error.h"

namespace {

const QString kSecao = QStringLiteral("SVRACESSO");

// A positive whole number of the section, or its default (logged) when the value is not one.
constexpr qint64 kMaxConexoes = 1024;
constexpr qint64 kMaxBytesComando = 64 * 1024;
// As milliseconds this is 86400000, below the 2147483647 that a 32-bit int holds.
constexpr std::chrono::seconds kMaxTempoOcioso = std::chrono::hours(24);

// Zero, negatives, text such as "8x" and numbers too long for 64 bits all give the default; the
// callers cut only values that pass here, so 5000 connections become 1024.
qint64 numeroPositivo(const TFuncoes& funcoes, const QString& chave, qint64 padrao)
{
    const QString texto = funcoes.getINIParam(kSecao, chave, QString::number(padrao));
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    if (ok && valor > 0) return valor;
    funcoes.addLog(QStringLiteral("CONFIG.INI [%1] %2 inválido: \"%3\"; usado %4.").arg(kSecao, chave, texto).arg(padrao));
    return padrao;
}

}  // namespace

// An unset variable gives empty text, which fails the conversion, so the default interval stays.
TOpcoesServico TOpcoesServico::doAmbiente()
{
    TOpcoesServico opcoes;
    bool ok = false;
    const qint64 intervalo = qEnvironmentVariable("QUADRIVO_SRV_INTERVALO_MS").toLongLong(&ok);
    if (ok && intervalo > 0) opcoes.intervaloConectado = std::chrono::milliseconds(intervalo);
    return opcoes;
}

TConfigPortaServico lerConfigPortaServico(const TFuncoes& funcoes)
{
    TConfigPortaServico config;
    const QString hosts = funcoes.getINIParam(kSecao, QStringLiteral("HOSTSPERMITIDOS"), QStringLiteral("127.0.0.1,::1"));
    QStringList recusados;
    config.hostsPermitidos = qv::net::HostAllowList::parse(hosts, &recusados);
    if (!recusados.isEmpty()) {
        funcoes.addLog(QStringLiteral("CONFIG.INI [%1] HOSTSPERMITIDOS: endereços ignorados: %2")
                           .arg(kSecao, recusados.join(QStringLiteral(", "))));
    }
    // Upper bounds keep each value within what its counter holds: the idle timer counts
    // milliseconds in an int, the read buffers are sized from the byte limit.
    config.limites.maxConnections = static_cast<int>(
        std::min<qint64>(numeroPositivo(funcoes, QStringLiteral("MAXCONEXOES"), 8), kMaxConexoes));
    config.maxConexoesLeitoras = static_cast<int>(std::min<qint64>(
        numeroPositivo(funcoes, QStringLiteral("MAXCONEXOESLEITORAS"), config.maxConexoesLeitoras), kMaxConexoes));
    config.limites.maxCommandBytes =
        std::min<qint64>(numeroPositivo(funcoes, QStringLiteral("MAXBYTESCOMANDO"), 256), kMaxBytesComando);
    config.limites.idleTimeout = std::chrono::seconds(
        std::min<qint64>(numeroPositivo(funcoes, QStringLiteral("TEMPOOCIOSO"), 600), kMaxTempoOcioso.count()));
    return config;
}

// The timer is only configured here; ServiceStart sets it running. The statistics callback keeps a
// reference to ambiente, which must outlive this object.
Tsrv_quadrivo_01::Tsrv_quadrivo_01(TApp& app, TDBFuncoesFIB& db, const TAmbienteServico& ambiente,
                                   TTabelaDrivers drivers, TOpcoesServico opcoes)
    : FApp(app), FDB(db), FAmbiente(ambiente), FDrivers(std::move(drivers)), FOpcoes(opcoes),
      FEstatisticas([&ambiente](const QString& texto) { ambiente.logTexto(texto); })
{
    tmAtualizandoRegraEquipamento.setSingleShot(false);
    tmAtualizandoRegraEquipamento.setInterval(FOpcoes.intervaloInicial);
    QObject::connect(&tmAtualizandoRegraEquipamento, &QTimer::timeout, [this] { tmAtualizandoRegraEquipamentoTimer(); });
}

Tsrv_quadrivo_01::~Tsrv_quadrivo_01() = default;

void Tsrv_quadrivo_01::ServiceStart()
{
    FAmbiente.logTexto(QStringLiteral("Iniciando conexão com o banco de dados."));
    FAmbiente.logTexto(QStringLiteral("Iniciando serviço AtualizandoEquipamento."));
    FAtualizandoEquipamento = std::make_unique<TAtualizaEquipamento>(FAmbiente, FDrivers);
    // Set again so that a start after a stop returns to the short interval, which the tick tests
    // for.
    tmAtualizandoRegraEquipamento.setInterval(FOpcoes.intervaloInicial);
    tmAtualizandoRegraEquipamento.start();
    FAmbiente.logTexto(QStringLiteral("Serviço AtualizandoEquipamento iniciado com sucesso."));
}

void Tsrv_quadrivo_01::tmAtualizandoRegraEquipamentoTimer()
{
    tmAtualizandoRegraEquipamento.stop();
    try {
        TZTK_ConnFIBPlus& conn = FApp.oConn();
        if (!conn.connected()) {
            conn.connect();
            FDB.setDatabase(conn.FBConn());
        }
        const bool conectado = conn.connected();
        // The first tick that finds a connection moves from 5000 to 300000 ms by default. Only a
        // new start moves it back, so a connection lost later is retried at the long interval.
        if (tmAtualizandoRegraEquipamento.intervalAsDuration() == FOpcoes.intervaloInicial && conectado) {
            tmAtualizandoRegraEquipamento.setInterval(FOpcoes.intervaloConectado);
        }
        if (conectado && FAtualizandoEquipamento) FAtualizandoEquipamento->Atualizar(FDB, 1);
        const auto agora = std::chrono::steady_clock::now();
        // The time is recorded only when iniciar returns true, so a refusal is tried again at the
        // next tick. The empty optional makes the first connected tick due at once.
        if (conectado && (!FUltimasEstatisticas || agora - *FUltimasEstatisticas >= FOpcoes.intervaloEstatisticas) &&
            FEstatisticas.iniciar(*conn.FBConn())) {
            FUltimasEstatisticas = agora;
        }
    } catch (const std::exception& erro) {
        FAmbiente.logTexto(QString::fromUtf8(erro.what()));
    } catch (...) {
    }
    // Reached after a failure too, since the handlers above let no exception out; without it one
    // failed connection would end the refreshes.
    tmAtualizandoRegraEquipamento.start();
}

bool Tsrv_quadrivo_01::ServiceStop()
{
    FAmbiente.logTexto(QStringLiteral("Finalizando serviço AtualizandoEquipamento."));
    tmAtualizandoRegraEquipamento.stop();
    const int pendentes = FAtualizandoEquipamento ? FAtualizandoEquipamento->Finalizar(FOpcoes.limiteFinalizacao) : 0;
    // The recalculation was started from the application's connection, so it is stopped before the
    // disconnect below.
    FEstatisticas.parar();
    FAmbiente.logTexto(QStringLiteral("Serviço AtualizandoEquipamento finalizado."));
    FAmbiente.logTexto(QStringLiteral("Desconectando do banco de dados.."));
    FDB.Desconnect();
    FAmbiente.logTexto(QStringLiteral("Desconectado do banco de dados."));
    // Returned only now, so that the database is disconnected even when drivers are still running.
    return pendentes == 0;
}
