#include "service/un_Equip_Henry8X.h"

#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/error/error_text.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesVoran.h"

#include <QByteArray>

#include <algorithm>

using Clock = std::chrono::steady_clock;

namespace h8 = qv::service::henry8x;

namespace {

// A request is a few dozen bytes; the caps bound what a faulty controller can make us hold.
constexpr qsizetype kMaxTexto = 4096;
constexpr qsizetype kMaxRetido = 64 * 1024;
constexpr qsizetype kMaxLeitura = 4096;

// The request's own index when it can travel back, else the service's.
QString indiceResposta(const QString& indice)
{
    try {
        h8::grantMessage(indice, h8::kGrantCode);
        return indice;
    } catch (const h8::ProtocolError&) {
        return QString(h8::kOwnIndex);
    }
}

}  // namespace

TFabricaEquipamento fabricaHenry8X()
{
    return [](const TAmbienteServico& ambiente) { return std::make_unique<TEquip_Henry8X>(ambiente); };
}

TEquip_Henry8X::TEquip_Henry8X(const TAmbienteServico& ambiente, TOpcoesHenry8X opcoes)
    : TQVPEquipamento(ambiente, std::make_unique<qv::TQVPEquipParams_Henry8X>()),
      FOpcoes(std::move(opcoes)),
      FLocalParams(static_cast<qv::TQVPEquipParams_Henry8X&>(Params())),
      FLeitor(h8::FrameReader::Limits{kMaxTexto, kMaxRetido, FOpcoes.esperaQuadro})
{
}

TEquip_Henry8X::~TEquip_Henry8X()
{
    // The thread uses the members of this class: it ends before they go.
    finalizarThread();
}

void TEquip_Henry8X::DoSetParams()
{
    switch (FLocalParams.ModoTrabalho()) {
    case mteOnLine: setModoTrabalho(mteOnLine); break;
    case mteOffLine: setModoTrabalho(mteOffLine); break;
    case mteOnOff: setModoTrabalho(mteOnOff); break;
    default: break;
    }
    FTipoLeitorAcesso = FLocalParams.TipoExpedidorAcesso();
    FLeitoraAcesso = FLocalParams.NumLeitoraAcesso();
    FLeitoraCredenciado = FLocalParams.NumLeitoraCredenciado();
    FIP = FLocalParams.IPEquipamento().trimmed();
    FPorta = FLocalParams.Porta();
    FURLSnapshot = FLocalParams.URLSnapShotDLink().trimmed();
    FTempoValidade = FLocalParams.TempoValidade();
    FModelo = ModeloEquipamento().toInt();
}

QString TEquip_Henry8X::identificacao() const
{
    return NomeEquipamento() + QStringLiteral(" / ") + FIP;
}

TBancoEquipamento& TEquip_Henry8X::bancoDaThread()
{
    if (std::this_thread::get_id() == FThreadDriver) return banco();
    const std::lock_guard trava(FComando);
    if (!FBancoComando) FBancoComando = std::make_unique<TBancoEquipamento>(ambiente());
    return *FBancoComando;
}

void TEquip_Henry8X::registrar(const QString& texto) noexcept
{
    try {
        bancoDaThread().registrar(texto);
    } catch (...) {
        ambiente().logTexto(texto);
    }
}

void TEquip_Henry8X::logDebug(const QString& texto) noexcept
{
    if (Debug()) registrar(texto);
}

void TEquip_Henry8X::Execute()
{
    FThreadDriver = std::this_thread::get_id();
    while (!Terminated()) {
        try {
            abrirServidor();
        } catch (const std::exception& erro) {
            registrar(QStringLiteral("Erro ao inicia Servidor do equipamento ") + NomeEquipamento() + QStringLiteral(".\r")
                + qv::errorText(erro));
        }
        ciclo();
    }
    FClient.fechar();
}

void TEquip_Henry8X::ciclo()
{
    const Clock::time_point fim = Clock::now() + FOpcoes.ciclo;
    if (FIP.isEmpty() || FPorta <= 0) {
        pausar(FOpcoes.ciclo);
        return;
    }
    try {
        if (!FClient.conectado()) {
            FLeitor.reset();
            if (!conectar()) {
                pausar(FOpcoes.pausaSemConexao);
                return;
            }
        }
        switch (ModoTrabalho()) {
        case mteOnLine: atenderAte(fim); break;
        case mteOnOff: sincronizarCartoes(); break;
        case mteOffLine: break;
        }
        atualizarDataHora();
        if (ModoTrabalho() != mteOnLine) pausar(std::chrono::ceil<std::chrono::milliseconds>(fim - Clock::now()));
    } catch (const std::exception& erro) {
        registrar(QStringLiteral("Erro no Equipamento ") + identificacao() + QStringLiteral("\r") + qv::errorText(erro));
        FClient.fechar();
        FLeitor.reset();
        pausar(FOpcoes.pausaAposFalha);
    }
}

bool TEquip_Henry8X::conectar()
{
    QString erro;
    if (!FClient.conectar(FIP, FPorta, FOpcoes.tempoConexao, erro)) {
        registrar(QStringLiteral("Equipamento não conectado: ") + identificacao());
        return false;
    }
    FLidoAte = Clock::now();
    registrar(QStringLiteral("Equipamento conectado com sucesso.") + identificacao());
    atualizarDataHora();
    return true;
}

void TEquip_Henry8X::atenderAte(Clock::time_point fim)
{
    while (!Terminated()) {
        // Waits no longer than the frame being read may take, so that it is dropped in time.
        Clock::time_point ate = fim;
        if (const auto prazo = FLeitor.deadline(); prazo && *prazo < ate) ate = *prazo;
        const auto espera = std::max(std::chrono::ceil<std::chrono::milliseconds>(ate - Clock::now()),
                                     std::chrono::milliseconds::zero());
        const Clock::time_point desde = FLidoAte;
        const QByteArray bytes = FClient.ler(espera, kMaxLeitura);
        const Clock::time_point agora = Clock::now();
        // A full read may have left bytes behind, which waited as long as these.
        if (bytes.size() < kMaxLeitura) FLidoAte = agora;
        if (bytes.isEmpty()) {
            // Nothing more came: only now may a frame be taken as incomplete.
            FLeitor.expire(agora);
        } else {
            FLeitor.feed(bytes, agora, desde);
        }
        registrarDescartes();
        while (const std::optional<h8::FrameReader::Frame> quadro = FLeitor.takeFrame()) processarRequisicaoOnLine(*quadro);
        if (Clock::now() >= fim) return;
    }
}

void TEquip_Henry8X::registrarDescartes()
{
    for (const h8::FrameReader::Discarded& d : FLeitor.takeDiscarded())
        registrar(QStringLiteral("Pacote descartado do equipamento ") + identificacao() + QStringLiteral(": ")
                  + h8::describe(d.reason) + QStringLiteral(" (%1 bytes)").arg(d.bytes));
}

bool TEquip_Henry8X::bancoDisponivel()
{
    TBancoEquipamento& b = banco();
    try {
        // A server that cannot be reached has had its connect timeout: no second try here.
        if (!b.conectar()) return false;
        if (b.conn().connected()) return true;
        // A lost attachment is let go and attached again.
        if (const auto& database = b.conn().FBConn()) database->detach();
        return b.conectar();
    } catch (const std::exception&) {
        return false;
    }
}

h8::TAtendimentoHenry8X& TEquip_Henry8X::atendimento()
{
    if (!FAtendimento) {
        TBancoEquipamento& b = banco();
        FParametros = std::make_unique<TParametros>(b.db(), ambiente().funcoes);
        FVoran = std::make_unique<TQVP_FuncoesVORAN>(b.db(), ambiente().funcoes, *FParametros, b.acesso());
        h8::TEquipamentoOnline equipamento{NomeEquipamento(), FModelo,       FTipoLeitorAcesso, FLeitoraAcesso,
                                           FLeitoraCredenciado, FURLSnapshot, FTempoValidade,   FOpcoes.snapshot};
        FAtendimento = std::make_unique<h8::TAtendimentoHenry8X>(std::move(equipamento), b.db(), *FParametros,
                                                                 b.acesso().consultas(), *FVoran,
                                                                 [this](qv::fb::Transaction& trans, const QString& texto) {
                                                                     banco().registrar(trans, texto);
                                                                 });
    }
    return *FAtendimento;
}

bool TEquip_Henry8X::abandonada(const h8::FrameReader::Frame& quadro)
{
    const auto espera = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - quadro.since);
    if (espera <= FOpcoes.janelaResposta) return false;
    // The text log only: what held the request back may be the database itself.
    ambiente().logTexto(QStringLiteral("Requisição do equipamento %1 descartada sem decisão: aguardou %2 ms, mais que "
                                       "os %3 ms em que o equipamento espera a resposta.\r%4")
                            .arg(identificacao())
                            .arg(espera.count())
                            .arg(FOpcoes.janelaResposta.count())
                            .arg(quadro.text));
    return true;
}

void TEquip_Henry8X::processarRequisicaoOnLine(const h8::FrameReader::Frame& quadro)
{
    const QString& texto = quadro.text;
    logDebug(QStringLiteral("Recebendo solicitação do equipamento"));
    logDebug(texto);
    const h8::ReceivedMessage mensagem = h8::parseMessage(texto);
    logDebug(QStringLiteral("Comando Aberto: \r") + QString::number(mensagem.fields.size()));
    logDebug(QStringLiteral("Qtde Linha Comando Aberto : \r") + mensagem.fields.join(QStringLiteral("\r\n")));
    const QString indice = indiceResposta(mensagem.index);

    if (!bancoDisponivel()) {
        enviarNegacao(indice, QString(h8::kDatabaseDownText), h8::kDenyCode);
        pausar(FOpcoes.pausaBancoFora);
        logDebug(QStringLiteral("Comando: ") + texto);
        return;
    }
    // A decision its driver no longer waits for would open or close a stay behind his back.
    if (mensagem.kind == h8::Command::OnlineRequest && abandonada(quadro)) return;

    h8::TRespostaOnline resposta;
    try {
        // Waits for a card's row that another equipment thread holds while it registers it.
        qv::fb::Transaction trans(*banco().db().getDatabase(), qv::fb::TransactionOptions::readCommittedWait(10));
        trans.start();
        if (mensagem.kind == h8::Command::OnlineRequest) {
            resposta = atendimento().atender(h8::parseOnlineRequest(mensagem), trans);
        } else if (mensagem.kind == h8::Command::PassageDone) {
            banco().registrar(trans, QStringLiteral("Acesso liberado com sucesso."));
        }
        if (Debug()) banco().registrar(trans, QStringLiteral("Comando: ") + texto);
        // A decision that the database held up past the controller's wait is rolled back,
        // unanswered, for the same reason.
        if (mensagem.kind == h8::Command::OnlineRequest && abandonada(quadro)) return;
        // The answer waits for this commit: a transaction that the link lost, whoever let it
        // go, fails here instead of passing for one with nothing to commit.
        trans.commit();
    } catch (const std::exception& erro) {
        // The transaction is rolled back, its log lines with it: the failure's line says it.
        const QString causa = qv::errorText(erro);
        try {
            enviarNegacao(indice, QString(h8::kOnlineErrorText), h8::kDenyCode);
        } catch (const std::exception&) {
            // The link is dropped by the failure raised below.
        }
        FClient.descartarEntrada();
        FLeitor.reset();
        ambiente().logTexto(causa);
        throw std::runtime_error((QString(h8::kOnlineErrorText) + QStringLiteral("\r--\rComando: ") + texto
                                  + QStringLiteral("\r--\r") + causa)
                                     .toStdString());
    }
    responder(resposta, indice);
}

void TEquip_Henry8X::responder(const h8::TRespostaOnline& resposta, const QString& indice)
{
    switch (resposta.tipo) {
    case h8::TRespostaOnline::Tipo::Nenhuma: return;
    case h8::TRespostaOnline::Tipo::Negar: enviarNegacao(indice, resposta.mensagem, resposta.codigo); return;
    case h8::TRespostaOnline::Tipo::Liberar: break;
    }
    const QString texto = h8::grantMessage(indice, resposta.codigo);
    QString falha;
    try {
        if (FClient.escrever(h8::montarPacote(texto))) {
            logDebug(texto);
            return;
        }
        falha = QStringLiteral("conexão fechada");
    } catch (const std::exception& erro) {
        falha = qv::errorText(erro);
    }
    if (!resposta.movimento.isEmpty()) {
        // Registered and committed, yet the gate stayed shut: someone has to settle it.
        const QString aviso = QStringLiteral("Liberação não entregue ao equipamento ") + identificacao()
                              + QStringLiteral(": ") + resposta.movimento
                              + QStringLiteral(" registrada sem abrir a cancela; verificar o movimento. ") + falha;
        registrar(aviso);
        ambiente().logTexto(aviso);
    }
    throw std::runtime_error(("Liberação não entregue: " + falha).toStdString());
}

void TEquip_Henry8X::enviarLiberacao(const QString& indice, int codigo)
{
    const QString texto = h8::grantMessage(indice, codigo);
    if (FClient.escrever(h8::montarPacote(texto))) logDebug(texto);
}

void TEquip_Henry8X::enviarNegacao(const QString& indice, const QString& mensagem, int codigo)
{
    FClient.escrever(h8::montarPacote(h8::denyMessage(indice, mensagem, codigo)));
}

void TEquip_Henry8X::negarAcesso(const QString& mensagem, int codigo)
{
    enviarNegacao(QString(h8::kOwnIndex), mensagem, codigo);
}

void TEquip_Henry8X::liberar()
{
    enviarLiberacao(QString(h8::kOwnIndex), h8::kGrantCode);
}

void TEquip_Henry8X::atualizarDataHora()
{
    const std::lock_guard relogio(FRelogio);
    const Clock::time_point agora = Clock::now();
    if (FUltAtuDataHora && agora - *FUltAtuDataHora < FOpcoes.intervaloRelogio) return;
    registrar(QStringLiteral("Atualizando data e hora equipamento ") + NomeEquipamento());
    if (FClient.conectado()) {
        TBancoEquipamento& b = bancoDaThread();
        if (!b.conectar()) throw std::runtime_error("Banco de dados não conectado");
        if (FClient.escrever(h8::montarPacote(h8::clockMessage(b.db().getDataHoraServidor())))) FUltAtuDataHora = agora;
    }
    registrar(QStringLiteral("Atualizanda data e hora equipamento ") + NomeEquipamento());
}

void TEquip_Henry8X::sincronizarCartoes()
{
    TBancoEquipamento& b = banco();
    if (!b.conectar()) throw std::runtime_error("Banco de dados não conectado");
    const QDateTime inicio = b.db().getDataHoraServidor();
    enviarCartoesNovos();
    b.acesso().setDataHoraUltimaSinc(static_cast<int>(CodigoEquipamento()), inicio);
    pausar(FOpcoes.pausaCartoes);
}

void TEquip_Henry8X::enviarCartoesNovos()
{
    if (!FClient.conectado()) return;
    TFuncoesAcesso& acesso = banco().acesso();
    const QDateTime desde(QDate(2010, 1, 1), QTime(0, 0));
    try {
        const auto pessoas = acesso.getCredenciadoNovo(desde);
        for (pessoas->first(); !pessoas->eof(); pessoas->next()) {
            const std::int64_t pessoa = pessoas->fieldByName(QStringLiteral("ID")).asInt64();
            try {
                const auto cartoes = acesso.getSmartCardCredenciadoNovo(pessoa, desde);
                for (cartoes->first(); !cartoes->eof(); cartoes->next()) {
                    const QString numero = cartoes->fieldByName(QStringLiteral("NU_SMARTCARD")).asString();
                    FClient.escrever(h8::montarPacote(h8::cardListEntryMessage(pessoa, numero)));
                }
            } catch (const h8::ELinkHenry8X&) {
                throw;
            } catch (const std::exception& erro) {
                registrar(QStringLiteral("Erro ao enviar os cartões do credenciado %1 ao equipamento %2\r%3")
                        .arg(pessoa)
                        .arg(NomeEquipamento(), qv::errorText(erro)));
            }
        }
    } catch (const h8::ELinkHenry8X&) {
        throw;
    } catch (const std::exception& erro) {
        registrar(QStringLiteral("Erro ao enviar os cartões ao equipamento ") + NomeEquipamento() + QStringLiteral("\r")
            + qv::errorText(erro));
    }
}

void TEquip_Henry8X::DoTerminate()
{
    FAtendimento.reset();
    FVoran.reset();
    FParametros.reset();
    FClient.fechar();
    // The base closes the command port, after which no other thread calls in.
    TQVPEquipamento::DoTerminate();
    const std::lock_guard trava(FComando);
    FBancoComando.reset();
}
