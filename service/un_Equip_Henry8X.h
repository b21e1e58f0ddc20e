#pragma once
// The driver of one Henry 8X access controller (entry and exit totems, validators): keeps
// the TCP link to it, answers its online passage requests from the database and registers
// the passages, keeps its clock set and, in on/off mode, pushes the credential card list.

#include "service/camera_snapshot.h"
#include "service/henry8x_atendimento.h"
#include "service/henry8x_link.h"
#include "service/henry8x_protocol.h"
#include "service/un_QVPEquipamento.h"
#include "services/un_QVPEquipParams_Henry8X.h"

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TParametros;
class TQVP_FuncoesVORAN;

// The controller's wait for an online answer; its parameters do not tell it.
inline constexpr std::chrono::milliseconds kJanelaRespostaHenry8X{5000};

// Timings of the driver; the defaults are the controller's, tests shorten them.
struct TOpcoesHenry8X {
    std::chrono::milliseconds ciclo{100};
    std::chrono::milliseconds intervaloRelogio{std::chrono::minutes(30)};
    std::chrono::milliseconds tempoConexao{5000};
    std::chrono::milliseconds pausaSemConexao{5000};
    std::chrono::milliseconds pausaAposFalha{2000};
    std::chrono::milliseconds pausaBancoFora{5000};
    std::chrono::milliseconds pausaCartoes{300000};
    // A frame whose rest has not come this long after its first byte is dropped.
    std::chrono::milliseconds esperaQuadro{300};
    // How long the controller waits for its answer: a request older than this when its
    // decision would start, or would be committed, has been given up and is dropped.
    std::chrono::milliseconds janelaResposta{kJanelaRespostaHenry8X};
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
    void processarRequisicaoOnLine(const qv::service::henry8x::FrameReader::Frame& quadro);
    // True, logged, when the request has waited past the controller's answer window.
    bool abandonada(const qv::service::henry8x::FrameReader::Frame& quadro);
    void responder(const qv::service::henry8x::TRespostaOnline& resposta, const QString& indice);
    // Logs what the frame reader dropped.
    void registrarDescartes();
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
    // When the link's input was last read to its end: bytes read later came after it.
    std::chrono::steady_clock::time_point FLidoAte;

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
