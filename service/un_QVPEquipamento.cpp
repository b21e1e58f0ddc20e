/*
 * Keeps one piece of access equipment working on its own thread, with an optional TCP command port
 * and database logging. setIniciar starts run(), which calls Execute; that repeats abrirServidor
 * and the driver's ciclo until Terminate is called, and DoTerminate then closes the port and the
 * attachments. A command text reaches executarComando, which picks the virtual operation and logs
 * the outcome. FEspera and FAcordar carry both signals between threads: the request to stop and
 * the news that the thread has finished. Log lines that cannot reach the database go to the text
 * log.
 */
#include "service/un_QVPEquipamento.h"

#include "core/un_funcoes.h"
#include "platform/error/error_text.h"

#include <array>

namespace {

struct TextoComando {
    TComandoPorta comando;
    QByteArrayView texto;
};

constexpr std::array<TextoComando, 3> kComandos{{
    {TComandoPorta::Liberar, "ACS-LIBERAR"},
    {TComandoPorta::Negar, "ACS-NEGAR"},
    {TComandoPorta::AtualizarDataHora, "ACS-ATU-DATAHORA"},
}};

}  // namespace

// ---- command port texts --------------------------------------------------------------------

TComandoPorta interpretarComando(QByteArrayView texto)
{
    if (!texto.startsWith("ACS")) return TComandoPorta::Nenhum;
    for (const auto& [comando, nome] : kComandos) {
        // A prefix match, so "ACS-LIBERAR" followed by a line end still counts. No name in the
        // table begins another, so their order is free.
        if (texto.startsWith(nome)) return comando;
    }
    return TComandoPorta::Nenhum;
}

// Partial means the text could still grow into a command: "ACS-NE" may become "ACS-NEGAR", and
// empty text may become any of them. A whole name, or text that fits none, is Complete.
qv::net::CommandServer::Completeness completudeComando(QByteArrayView texto)
{
    for (const auto& entrada : kComandos) {
        if (texto.size() < entrada.texto.size() && entrada.texto.startsWith(texto)) {
            return qv::net::CommandServer::Completeness::Partial;
        }
    }
    return qv::net::CommandServer::Completeness::Complete;
}

QString nomeComando(TComandoPorta comando)
{
    for (const auto& entrada : kComandos) {
        if (entrada.comando == comando) return QString::fromLatin1(entrada.texto);
    }
    return {};
}

// ---- settings and database of the service threads ------------------------------------------

void TAmbienteServico::logTexto(const QString& texto) const noexcept
{
    try {
        funcoes.addLog(texto);
    } catch (...) {
        // Nowhere left to write to; the service goes on.
    }
}

// Nothing is attached here; conectar() does that on first use. The lambdas hold `ambiente` by
// reference, so it must outlive this object.
TBancoEquipamento::TBancoEquipamento(const TAmbienteServico& ambiente)
    : m_ambiente(ambiente),
      m_conn(QStringLiteral("CONN_01"), ambiente.confPath, ambiente.siglaEmpresa, ambiente.siglaProjeto),
      m_db([&ambiente](const QString& texto) { ambiente.logTexto(texto); },
           [&ambiente] { return ambiente.funcoes.getIDGenerator(); }),
      m_acesso(m_db, ambiente.funcoes)
{
    m_conn.setCreateIDLargeint(true);
}

TBancoEquipamento::~TBancoEquipamento()
{
    m_db.Desconnect();
}

bool TBancoEquipamento::conectar()
{
    const auto& database = m_conn.FBConn();
    if (database && database->isAttached()) return true;
    const bool conectado = m_conn.connect();
    // Done after a failed connect too, so that m_db follows whatever m_conn holds now.
    m_db.setDatabase(m_conn.FBConn());
    return conectado;
}

void TBancoEquipamento::registrar(const QString& texto) noexcept
{
    try {
        if (conectar()) {
            if (m_acesso.addLog(texto) > 0) return;
            // A lost server is let go, so that the next line attaches again.
            if (!m_conn.connected()) m_conn.FBConn()->detach();
        }
    } catch (...) {
    }
    // Reached when the attachment failed, addLog answered zero or less, or something threw.
    m_ambiente.logTexto(texto);
}

// The line belongs to the caller's transaction: a rollback takes it away too. A failure here is
// not reported to the caller, only sent to the text log.
void TBancoEquipamento::registrar(qv::fb::Transaction& trans, const QString& texto) noexcept
{
    try {
        m_logTransacao.addLog(trans, texto);
        return;
    } catch (...) {
    }
    m_ambiente.logTexto(texto);
}

// ---- the driver base -----------------------------------------------------------------------

TQVPEquipamento::TQVPEquipamento(const TAmbienteServico& ambiente, std::unique_ptr<qv::TQVPEquipParams> params)
    : FAmbiente(ambiente), FParams(std::move(params))
{
}

// A driver whose thread uses its own fields must call finalizarThread in its own destructor,
// because they are already gone here. This second call then returns at once, as the thread was
// joined.
TQVPEquipamento::~TQVPEquipamento()
{
    finalizarThread();
}

// On timeout the process ends, because the thread would go on using an object about to be
// destroyed.
void TQVPEquipamento::finalizarThread() noexcept
{
    Terminate();
    if (aguardarFim(FLimiteFim)) return;
    FAmbiente.logTexto(QStringLiteral("O equipamento %1 não terminou em %2 ms; o serviço será encerrado.")
                           .arg(FNomeEquipamento)
                           .arg(FLimiteFim.count()));
    qv::endProgram(kSaidaEquipamentoNaoTerminou);
}

void TQVPEquipamento::carregarParams(const QString& texto)
{
    FParams->setParams(texto);
    DoSetParams();
    // Read now so that a port value that is no number refuses the set before the start.
    FParams->PortaServico();
}

void TQVPEquipamento::setIniciar(bool value)
{
    // False does not stop a running thread, and a repeated true does not start a second one.
    if (!value || FIniciar) return;
    FIniciar = true;
    FThread = std::thread([this] { run(); });
}

void TQVPEquipamento::Terminate()
{
    {
        // Without the lock, the store and the notify could fall between a waiter's test and its
        // sleep, and pausar would sleep its full time.
        const std::lock_guard lock(FEspera);
        FTerminated.store(true);
    }
    FAcordar.notify_all();
}

// True at once when the thread never started or was already joined. The wait is on FTerminou
// because std::thread::join takes no time limit; once it is set, the join is short.
bool TQVPEquipamento::aguardarFim(std::chrono::milliseconds limite)
{
    if (!FThread.joinable()) return true;
    std::unique_lock lock(FEspera);
    if (!FAcordar.wait_for(lock, limite, [this] { return FTerminou; })) return false;
    lock.unlock();
    FThread.join();
    return true;
}

// True when the whole time passed, false as soon as Terminate is called, even if that was before
// the pause.
bool TQVPEquipamento::pausar(std::chrono::milliseconds tempo)
{
    std::unique_lock lock(FEspera);
    return !FAcordar.wait_for(lock, tempo, [this] { return FTerminated.load(); });
}

// The three default operations throw, which executarComando turns into a "recusado" line and a
// false result.
void TQVPEquipamento::liberar()
{
    throw TOperacaoNaoSuportada("liberar");
}

void TQVPEquipamento::negar(const QString&, const QString&)
{
    throw TOperacaoNaoSuportada("negar");
}

void TQVPEquipamento::atualizarDataHora()
{
    throw TOperacaoNaoSuportada("atualizarDataHora");
}

bool TQVPEquipamento::executarComando(QByteArrayView texto, const QHostAddress& peer)
{
    const TComandoPorta comando = interpretarComando(texto);
    // Unrecognised text is accepted without action or log line.
    if (comando == TComandoPorta::Nenhum) return true;
    bool executado = true;
    try {
        switch (comando) {
        case TComandoPorta::Liberar: liberar(); break;
        case TComandoPorta::Negar: negar(QStringLiteral("Acesso negado"), QStringLiteral("1")); break;
        case TComandoPorta::AtualizarDataHora: atualizarDataHora(); break;
        case TComandoPorta::Nenhum: break;
        }
    } catch (...) {
        executado = false;
    }
    // Written after the operation, so that a slow database never holds the gate back.
    if (!FBancoPorta) FBancoPorta = std::make_unique<TBancoEquipamento>(FAmbiente);
    FBancoPorta->registrar(QStringLiteral("Comando %1 de %2 para o equipamento %3%4")
                               .arg(nomeComando(comando), qv::net::addressText(peer), FNomeEquipamento,
                                    executado ? QStringLiteral(".") : QStringLiteral(": recusado.")));
    return executado;
}

TBancoEquipamento& TQVPEquipamento::banco()
{
    if (!FBanco) FBanco = std::make_unique<TBancoEquipamento>(FAmbiente);
    return *FBanco;
}

// Creating the attachment may itself throw, and that must not leave a noexcept method.
void TQVPEquipamento::logAcesso(const QString& texto) noexcept
{
    try {
        banco().registrar(texto);
    } catch (...) {
        FAmbiente.logTexto(texto);
    }
}

// Called on every round of Execute, so a port that could not be opened is tried again after the
// next ciclo.
void TQVPEquipamento::abrirServidor()
{
    if (FServer && FServer->isListening()) return;
    const int porta = FParams->PortaServico();
    if (porta <= 0) return;
    // Read before this attempt, so the "Iniciado" line is not repeated while the port keeps
    // failing.
    const bool primeiraTentativa = !FErroServidor.emFalha();
    if (primeiraTentativa) logAcesso(QStringLiteral("Iniciado servidor do equipamento ") + FNomeEquipamento);
    QString erro;
    // Checked before the cast to 16 bits, which would turn 70000 into port 4464.
    if (porta > 0xFFFF) {
        erro = QStringLiteral("Porta de serviço inválida: %1").arg(porta);
    } else {
        FTempoLiberacao = 3;
        if (!FServer) {
            const TConfigPortaServico& config = FAmbiente.portaServico;
            FServer = std::make_unique<qv::net::CommandServer>(
                config.hostsPermitidos, config.limites,
                qv::net::CommandServer::Handlers{
                    [](QByteArrayView texto) { return completudeComando(texto); },
                    [this](const QByteArray& texto, const QHostAddress& peer) { return executarComando(texto, peer); },
                    [this](const QHostAddress& peer, const QString& motivo) {
                        FAmbiente.logTexto(QStringLiteral("Conexão recusada no servidor do equipamento %1: %2 (%3)")
                                               .arg(FNomeEquipamento, qv::net::addressText(peer), motivo));
                    }});
        }
        const quint16 escuta = FAmbiente.portaServico.portaLivreQualquer ? 0 : static_cast<quint16>(porta);
        if (FServer->listen(escuta, &erro)) {
            // Asked from the server, since listening on 0 lets the system choose the port.
            FPortaAberta = FServer->serverPort();
            FErroServidor.recuperou();
            logAcesso(QStringLiteral("Servidor do equipamento ") + FNomeEquipamento + QStringLiteral(" iniciado."));
            return;
        }
    }
    if (FErroServidor.falhou(erro)) {
        logAcesso(QStringLiteral("Erro ao inicia Servidor do equipamento ") + FNomeEquipamento + QStringLiteral(".\r")
                  + erro);
    }
}

void TQVPEquipamento::Execute()
{
    while (!Terminated()) {
        try {
            abrirServidor();
            ciclo();
            if (FErroCiclo.recuperou()) {
                logAcesso(QStringLiteral("Equipamento ") + FNomeEquipamento
                          + QStringLiteral(" voltou a operar normalmente."));
            }
        } catch (...) {
            const QString erro = qv::errorText(std::current_exception());
            if (FErroCiclo.falhou(erro)) {
                logAcesso(QStringLiteral("Erro no Equipamento ") + FNomeEquipamento + QStringLiteral("\r") + erro);
            }
            // Keeps a lasting failure from spinning the loop; Terminate still cuts the pause
            // short.
            pausar(std::chrono::seconds(2));
        }
    }
}

void TQVPEquipamento::ciclo()
{
    pausar(std::chrono::seconds(5));
}

void TQVPEquipamento::DoTerminate()
{
    // The server goes first because its command handler uses FBancoPorta.
    FServer.reset();
    FBancoPorta.reset();
    FBanco.reset();
}

// An exception leaving a thread's function would end the process, so both stages are caught, and
// DoTerminate runs even when Execute throws.
void TQVPEquipamento::run() noexcept
{
    try {
        Execute();
    } catch (...) {
        FAmbiente.logTexto(QStringLiteral("Erro no Equipamento ") + FNomeEquipamento + QStringLiteral("\r")
                           + qv::errorText(std::current_exception()));
    }
    try {
        DoTerminate();
    } catch (...) {
        FAmbiente.logTexto(QStringLiteral("Erro ao finalizar o equipamento ") + FNomeEquipamento);
    }
    {
        // Set only after DoTerminate, since a waiter that sees it may go on to destroy the object
        // once the join returns.
        const std::lock_guard lock(FEspera);
        FTerminou = true;
    }
    FAcordar.notify_all();
}
