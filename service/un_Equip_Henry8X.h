#pragma once
// The driver of one Henry 8X access controller (entry and exit totems, validators): keeps
// the TCP link to it, answers its online passage requests from the database and registers
// the passages, keeps its clock set and, in on/off mode, pushes the credential card list.

#include "service/camera_snapshot.h"
#include "service/henry8x_protocol.h"
#include "service/un_AtualizaEquipamento.h"
#include "service/un_QVPEquipamento.h"
#include "services/un_QVPEquipParams_Henry8X.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TParametros;
class TQVP_FuncoesVORAN;

namespace qv::fb {
class Transaction;
}

namespace qv::service::henry8x {

// Equipment models driven here (ACS_EQUIPMODELO_ID).
inline constexpr int kModeloValidador = 7;
// 1, 3 and 4 register entries; 2, 3 and 5 close exits; 3 does both decisions.
bool modeloEntrada(int modelo);
bool modeloSaida(int modelo);

// TP_EXPEDIDORACESSO of a dispenser of printed tickets; below it the reader reads cards.
inline constexpr int kLeitorTicket = 2;

// A code read as a 64-bit decimal number and written back without leading zeros. Throws
// MessageError for a text that is no such number.
QString numeroNormal(const QString& codigo);

// The key of a request that a validator or a ticket reader identifies, with no card look-up:
// the validator's code; at a ticket entry the code of a "88" ticket, characters 9 to 20 of
// a "00" or "90" ticket, else the event time as year, month, day, second, minute, hour; at a
// ticket exit the code. Nothing when neither identifies it. Throws MessageError for a code
// that should be a number and is not.
std::optional<QString> chaveSemCartao(int modelo, int tipoLeitor, const QString& codigo, const QDateTime& hora);

// The TCP link to the controller. Connecting, closing and reading belong to the driver's
// thread; frames are written from that thread and from the command port, each one whole
// under the link's lock. A failed write shuts the link down, so that the driver's next read
// fails and it reconnects.
class TLinkHenry8X {
public:
    TLinkHenry8X() = default;
    ~TLinkHenry8X();
    TLinkHenry8X(const TLinkHenry8X&) = delete;
    TLinkHenry8X& operator=(const TLinkHenry8X&) = delete;

    // Connects with a time-out and switches TCP keep-alive on (3 s idle, 1 s between
    // probes). False, with the reason, when the controller cannot be reached.
    bool conectar(const QString& host, int porta, std::chrono::milliseconds limite, QString& erro);
    void fechar() noexcept;
    bool conectado() const;
    // Waits up to `limite` for bytes and answers what has arrived, at most `maximo` bytes;
    // empty when nothing came in time. Throws std::runtime_error when the controller closed
    // the link or it failed.
    QByteArray ler(std::chrono::milliseconds limite, qsizetype maximo);
    // Drops every byte received and not read yet.
    void descartarEntrada();
    // Writes the frame whole; false when not connected. Throws std::runtime_error when the
    // write fails or does not finish within a few seconds.
    bool escrever(const QByteArray& quadro);

private:
    mutable std::mutex m_trava;
    int m_fd = -1;
};

// What a request is answered with.
struct TRespostaOnline {
    enum class Tipo { Nenhuma, Liberar, Negar };
    Tipo tipo = Tipo::Nenhuma;
    int codigo = kDenyCode;
    QString mensagem;
    // The movement registered or closed for a grant; told in the log when the grant cannot
    // reach the controller.
    QString movimento;
};

// The settings of one controller that a request's decision reads.
struct TEquipamentoOnline {
    QString nome;
    int modelo = 0;
    int tipoLeitor = kLeitorTicket;
    int leitoraAcesso = 3;
    int leitoraCredenciado = 3;
    QString urlSnapshot;
    int tempoValidade = 10;
    OpcoesSnapshot snapshot;
};

// Decides one online passage request against the database and registers the passage it
// stands for (entry, exit or validation); knows no socket.
class TAtendimentoHenry8X {
public:
    using Log = std::function<void(const QString&)>;

    TAtendimentoHenry8X(TEquipamentoOnline equipamento, TDBFuncoesFIB& db, TFuncoesAcesso& acesso,
                        TQVP_FuncoesVORAN& voran, Log log);

    // Writes the entry or the exit in `trans` and leaves its commit to the caller. An entry
    // is refused while the key has a movement without exit. Throws on any failure.
    TRespostaOnline atender(const OnlineRequest& requisicao, qv::fb::Transaction& trans);

    // Closes the card's or ticket's open movement with its price in `trans`; false when it
    // has none (or another exit closed it first). Throws std::runtime_error
    // "RegistraSaidaVoranMovto\r" + the cause.
    bool registrarSaida(qv::fb::Transaction& trans, const QString& numero);

private:
    struct Estado;
    void decidirEntrada(Estado& e);
    void decidirSaida(Estado& e);
    bool entradaAberta(Estado& e);
    bool cartaoCredenciado(Estado& e);
    bool saidaLiberadaNoPrazo(const QString& chave);
    std::optional<QByteArray> obterImagem();
    QDateTime agora();

    TEquipamentoOnline m_equip;
    TDBFuncoesFIB& m_db;
    TFuncoesAcesso& m_acesso;
    TQVP_FuncoesVORAN& m_voran;
    Log m_log;
};

}  // namespace qv::service::henry8x

// Timings of the driver; the defaults are the controller's, tests shorten them.
struct TOpcoesHenry8X {
    std::chrono::milliseconds ciclo{100};
    std::chrono::milliseconds intervaloRelogio{std::chrono::minutes(30)};
    std::chrono::milliseconds tempoConexao{5000};
    std::chrono::milliseconds pausaSemConexao{5000};
    std::chrono::milliseconds pausaAposFalha{2000};
    std::chrono::milliseconds pausaBancoFora{5000};
    std::chrono::milliseconds pausaCartoes{300000};
    qv::service::OpcoesSnapshot snapshot;
};

// The loader's factory of this driver (models 1 to 5 and 7).
TFabricaEquipamento fabricaHenry8X();

class TEquip_Henry8X : public TQVPEquipamento {
public:
    explicit TEquip_Henry8X(const TAmbienteServico& ambiente, TOpcoesHenry8X opcoes = {});
    // Ends the thread and waits for it.
    ~TEquip_Henry8X() override;

    // The command port's release: the grant with the service's own index and code 1.
    void liberar() override;
    // Sends the clock when it is due (at the first connection, then every 30 minutes).
    void atualizarDataHora() override;

    // Frames to the controller; nothing when the link is down. Throw when a write fails.
    void enviarLiberacao(const QString& indice, int codigo);
    void enviarNegacao(const QString& indice, const QString& mensagem, int codigo);
    void negarAcesso(const QString& mensagem, int codigo);

protected:
    void DoSetParams() override;
    void Execute() override;
    void DoTerminate() override;

private:
    void ciclo() override;
    // False, logged, when the controller cannot be reached.
    bool conectar();
    // Waits for the controller's bytes until `fim`, answering each request as it comes.
    void atenderAte(std::chrono::steady_clock::time_point fim);
    void processarRequisicaoOnLine(const QString& texto);
    void responder(const qv::service::henry8x::TRespostaOnline& resposta, const QString& indice);
    // The controller broke the framing: the error answer, then a reconnection.
    [[noreturn]] void falhaEnquadramento();
    void sincronizarCartoes();
    void enviarCartoesNovos();
    bool bancoDisponivel();
    qv::service::henry8x::TAtendimentoHenry8X& atendimento();
    // The attachment of the calling thread: the driver's own, or the command port's.
    TBancoEquipamento& bancoDaThread();
    void registrar(const QString& texto) noexcept;
    void logDebug(const QString& texto) noexcept;
    QString identificacao() const;

    const TOpcoesHenry8X FOpcoes;
    qv::TQVPEquipParams_Henry8X& FLocalParams;
    int FTipoLeitorAcesso = qv::service::henry8x::kLeitorTicket;
    int FLeitoraAcesso = 3;
    int FLeitoraCredenciado = 3;
    QString FIP;
    int FPorta = 0;
    QString FURLSnapshot;
    int FTempoValidade = 10;
    int FModelo = 0;

    qv::service::henry8x::TLinkHenry8X FClient;
    qv::service::henry8x::FrameReader FLeitor;

    // The clock: when it was last set, on a monotonic clock; none until the first time.
    std::mutex FRelogio;
    std::optional<std::chrono::steady_clock::time_point> FUltAtuDataHora;

    std::thread::id FThreadDriver;
    std::unique_ptr<TParametros> FParametros;
    std::unique_ptr<TQVP_FuncoesVORAN> FVoran;
    std::unique_ptr<qv::service::henry8x::TAtendimentoHenry8X> FAtendimento;
    // The command port's own attachment, for its clock operation and its trace lines.
    std::mutex FComando;
    std::unique_ptr<TBancoEquipamento> FBancoComando;
};
