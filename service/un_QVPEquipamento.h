#pragma once
// The base of every equipment driver of the service: the equipment's identity and parameter
// set, the thread that runs its cycles with waits that a stop interrupts, the database
// attachment of that thread, and the command port on which the terminal asks for the gate.

#include "core/ZTK_ConnFIBPlus.h"
#include "core/un_aviso_repetido.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/net/command_server.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_QVPEquipParams.h"

#include <QByteArrayView>
#include <QHostAddress>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

class TFuncoes;

// Exit status of the service when an equipment thread did not end in time: the process ends
// without destructors, since that thread still uses its objects.
inline constexpr int kSaidaEquipamentoNaoTerminou = 3;

enum TQVPModoTrabalhoEquipamento : int { mteOnLine = 0, mteOffLine = 1, mteOnOff = 2 };

// ---- command port texts --------------------------------------------------------------------

enum class TComandoPorta { Nenhum, Liberar, Negar, AtualizarDataHora };

// The command a text asks for: only its beginning counts, case and leading blanks included,
// so two commands that arrive together are one.
TComandoPorta interpretarComando(QByteArrayView texto);
// Partial while the text is a strict beginning of a command, so that a command that TCP
// splits is waited for rather than dropped.
qv::net::CommandServer::Completeness completudeComando(QByteArrayView texto);
// "ACS-LIBERAR", "ACS-NEGAR", "ACS-ATU-DATAHORA"; empty for Nenhum.
QString nomeComando(TComandoPorta comando);

// An operation a driver does not provide; the command port closes the connection.
class TOperacaoNaoSuportada : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- settings and database of the service threads ------------------------------------------

// Who may use the command ports and how much they may send.
struct TConfigPortaServico {
    qv::net::HostAllowList hostsPermitidos = qv::net::HostAllowList::parse(QStringLiteral("127.0.0.1,::1"));
    qv::net::CommandServer::Limits limites;
    // Open connections of the card-terminal listener: every lane's terminal stays connected.
    int maxConexoesLeitoras = 256;
    // Tests: a command port that is opened listens on any free port instead of its number.
    bool portaLivreQualquer = false;
};

// What every thread of the service shares: the installation's text log and settings, and
// where "database.ini" lies so that each thread opens an attachment of its own.
struct TAmbienteServico {
    const TFuncoes& funcoes;
    QString confPath;                 // folder of "database.ini"
    QString siglaEmpresa;             // tags of the default database file
    QString siglaProjeto;
    TConfigPortaServico portaServico;

    // One entry in "LOG.TXT"; never throws.
    void logTexto(const QString& texto) const noexcept;
};

// The database attachment of one thread with its helper and its access log. Built on any
// thread, then used by one thread at a time.
class TBancoEquipamento {
public:
    explicit TBancoEquipamento(const TAmbienteServico& ambiente);
    ~TBancoEquipamento();
    TBancoEquipamento(const TBancoEquipamento&) = delete;
    TBancoEquipamento& operator=(const TBancoEquipamento&) = delete;

    // Attaches when not attached yet or when the server no longer answers; false when the
    // database cannot be reached.
    bool conectar();
    TZTK_ConnFIBPlus& conn() { return m_conn; }
    TDBFuncoesFIB& db() { return m_db; }
    // The access functions on this attachment.
    TFuncoesAcesso& acesso() { return m_acesso; }
    // ACS_LOG line, or the text log when the database cannot be reached; a lost server is
    // let go, so that the next line attaches again.
    void registrar(const QString& texto) noexcept;
    // ACS_LOG line of a decision in the decision's transaction, committed with it; the text
    // log when it cannot be written there. Never commits, ends or lets go of the transaction
    // or the attachment.
    void registrar(qv::fb::Transaction& trans, const QString& texto) noexcept;

private:
    const TAmbienteServico& m_ambiente;
    TZTK_ConnFIBPlus m_conn;
    TDBFuncoesFIB m_db;
    TFuncoesAcesso m_acesso;
    TLogAcessoTransacao m_logTransacao;
};

// ---- the driver base -----------------------------------------------------------------------

class TQVPEquipamento {
public:
    virtual ~TQVPEquipamento();
    TQVPEquipamento(const TQVPEquipamento&) = delete;
    TQVPEquipamento& operator=(const TQVPEquipamento&) = delete;

    // Identity and settings, given by the loader before the start signal.
    std::int64_t CodigoEquipamento() const { return FCodigoEquipamento; }
    void setCodigoEquipamento(std::int64_t value) { FCodigoEquipamento = value; }
    const QString& NomeEquipamento() const { return FNomeEquipamento; }
    void setNomeEquipamento(const QString& value) { FNomeEquipamento = value; }
    const QString& ModeloEquipamento() const { return FModeloEquipamento; }
    void setModeloEquipamento(const QString& value) { FModeloEquipamento = value; }
    bool Debug() const { return FDebug; }
    void setDebug(bool value) { FDebug = value; }
    int TempoLiberacao() const { return FTempoLiberacao; }
    // The port the command port listens on; 0 while it does not.
    quint16 PortaServicoAberta() const { return FPortaAberta; }
    TQVPModoTrabalhoEquipamento ModoTrabalho() const { return FModoTrabalho; }
    void setModoTrabalho(TQVPModoTrabalhoEquipamento value) { FModoTrabalho = value; }

    qv::TQVPEquipParams& Params() { return *FParams; }
    // Loads the parameter text (blank keeps the defaults) and applies it with DoSetParams.
    // Throws qv::EquipParamsError or qv::ConversionError for a set the driver cannot work
    // with, before anything runs.
    void carregarParams(const QString& texto);

    // The start signal: true starts the thread, once, with the settings above. Nothing of
    // the driver is run before.
    bool Iniciar() const { return FIniciar; }
    void setIniciar(bool value);

    // Asks the thread to end: its waits return at once and its loop ends at its next test.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // Waits up to `limite` for the thread to end; true when it has (or never started).
    bool aguardarFim(std::chrono::milliseconds limite);
    // How long a destructor waits for the thread (30 s unless set).
    void setLimiteFim(std::chrono::milliseconds limite) { FLimiteFim = limite; }

    // Operations of the command port, called on the port's thread; a driver that lacks one
    // throws TOperacaoNaoSuportada.
    virtual void liberar();
    virtual void negar(const QString& mensagem, const QString& codigo);
    virtual void atualizarDataHora();
    virtual void atualizar() {}

    // Runs one command text from `peer` as the command port does; false when the connection
    // is to be closed.
    bool executarComando(QByteArrayView texto, const QHostAddress& peer);

protected:
    // `params`: the driver's own set, owned from here on.
    TQVPEquipamento(const TAmbienteServico& ambiente, std::unique_ptr<qv::TQVPEquipParams> params);

    // Copies the driver's working fields from its parameter set; may throw for bad values.
    virtual void DoSetParams() = 0;
    // The thread's body. The base runs cycles until termination: the command port (opened
    // when it is not yet), then one ciclo(); a failure of a cycle is logged and the loop
    // goes on. Drivers override ciclo(), or Execute() when they need another loop.
    virtual void Execute();
    // One cycle of the driver; the base's only pauses.
    virtual void ciclo();
    // Runs on the driver's thread after Execute: closes the command port and the thread's
    // attachments. Drivers that override it call the base last.
    virtual void DoTerminate();
    // Opens the command port when the set asks for one and it is not open; a failure that
    // repeats is logged when it begins and when it ends.
    void abrirServidor();
    // What a destructor does first: asks the thread to end and waits for it up to the end
    // limit. A thread still running then would use freed objects: the stop is written to
    // the text log and the process ends with kSaidaEquipamentoNaoTerminou.
    void finalizarThread() noexcept;
    // Pauses up to `tempo`; false when termination was asked (at once, not after the pause).
    bool pausar(std::chrono::milliseconds tempo);

    // The attachment of the driver's thread, made at the first call on that thread.
    TBancoEquipamento& banco();
    // ACS_LOG line on the driver thread's attachment.
    void logAcesso(const QString& texto) noexcept;
    const TAmbienteServico& ambiente() const { return FAmbiente; }

private:
    void run() noexcept;

    const TAmbienteServico& FAmbiente;
    std::unique_ptr<qv::TQVPEquipParams> FParams;
    QString FNomeEquipamento;
    QString FModeloEquipamento;
    std::int64_t FCodigoEquipamento = 0;
    int FTempoLiberacao = 0;
    TQVPModoTrabalhoEquipamento FModoTrabalho = mteOnLine;
    bool FIniciar = false;
    bool FDebug = false;

    std::atomic<bool> FTerminated{false};
    std::mutex FEspera;
    std::condition_variable FAcordar;
    bool FTerminou = false;  // under FEspera
    std::chrono::milliseconds FLimiteFim{std::chrono::seconds(30)};
    std::thread FThread;

    std::unique_ptr<TBancoEquipamento> FBanco;
    TAvisoRepetido FErroServidor;
    std::atomic<quint16> FPortaAberta{0};
    TAvisoRepetido FErroCiclo;
    // The port's own attachment, used only on the port's thread.
    std::unique_ptr<TBancoEquipamento> FBancoPorta;
    // Declared last: it goes first, and with it the thread that uses FBancoPorta.
    std::unique_ptr<qv::net::CommandServer> FServer;
};

// Builds the driver of one equipment model, not started.
using TFabricaEquipamento = std::function<std::unique_ptr<TQVPEquipamento>(const TAmbienteServico&)>;
// Equipment model (ACS_EQUIPMODELO_ID) -> its driver.
using TTabelaDrivers = std::map<std::int64_t, TFabricaEquipamento>;
