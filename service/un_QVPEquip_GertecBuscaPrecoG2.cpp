#include "service/un_QVPEquip_GertecBuscaPrecoG2.h"

#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// A card code is characters 2 to 101 of what the terminal sent.
constexpr qsizetype kTamanhoCodigo = 100;
constexpr qsizetype kTamanhoLogRecebido = 120;
// A terminal writes a card's text at once; a pause this long ends it. Every card waits for
// it before its answer: it is kept to what a text cut in two on the network needs.
constexpr std::chrono::milliseconds kPausaTexto{50};
// A Henry 8X thread registering the same card holds its row only for its entry.
constexpr int kEsperaCartaoSegundos = 10;
constexpr int kTentativasEntrada = 3;
// How long the listener's end waits for the event in hand (a card's entry waits at most
// its attempts' lock waits).
constexpr std::chrono::milliseconds kLimiteFimEscuta{40000};

const QString kRespostaInvalido = QStringLiteral("CARTAO INVALIDO");
const QString kRespostaSemSaida = QStringLiteral("SEM SAIDA");
const QString kRespostaLiberado = QStringLiteral("L I B E R A D O");
const QString kRespostaSemAcao = QStringLiteral("DEFINA ACAO DO EQUIPAMENTO");
const QString kRespostaSaida = QStringLiteral("NAO IMPLEMENTADO");

using TParamsGertecServico = qv::TQVPEquipParams_GertecBuscaPrecoG2;

}  // namespace

// ---- terminal texts -------------------------------------------------------------------------

std::vector<QString> qv::gertec::codigosRecebidos(const QString& texto)
{
    const QString recebido = texto.trimmed();
    if (!recebido.startsWith(QLatin1Char('#'))) return {};
    std::vector<QString> codigos;
    for (const QString& parte : recebido.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
        const QString codigo = parte.trimmed().left(kTamanhoCodigo);
        if (!codigo.isEmpty() && codigo.front().isDigit()) codigos.push_back(codigo);
    }
    return codigos;
}

QByteArray qv::gertec::textoTerminal(const QString& texto)
{
    return QByteArrayLiteral("#") + texto.toLatin1() + QByteArrayLiteral("|0");
}

QString qv::gertec::textoRecebidoLog(const QString& texto)
{
    if (texto.size() <= kTamanhoLogRecebido) return texto;
    return texto.left(kTamanhoLogRecebido) + QStringLiteral("... (%1 caracteres)").arg(texto.size());
}

// ---- the card work ----------------------------------------------------------------------------

// The card work of the listener's attachment, kept from card to card: the attachment, the
// movement functions and the card checks with their prepared statements.
class TCartoesGertec {
public:
    explicit TCartoesGertec(const TAmbienteServico& ambiente)
        : m_banco(ambiente), m_parametros(m_banco.db(), ambiente.funcoes),
          m_voran(m_banco.db(), ambiente.funcoes, m_parametros, m_banco.acesso())
    {
    }

    TBancoEquipamento& banco() { return m_banco; }
    TQVP_FuncoesVORAN& voran() { return m_voran; }
    TConsultasCartaoTransacao& consultas() { return m_consultas; }

private:
    TBancoEquipamento m_banco;
    const TParametros m_parametros;
    TQVP_FuncoesVORAN m_voran;
    TConsultasCartaoTransacao m_consultas;
};

// ---- the listener ---------------------------------------------------------------------------

// The socket server of one port and the terminals connected to it, on a thread of its own.
// Drivers join and leave it; a terminal is served with the lane of the driver whose address
// is the terminal's, else with the lane of the first driver that joined. It keeps the service
// settings of the driver that opened it: the drivers of one service share them.
class TEscutaGertec {
public:
    // The process's listener of `porta`, opened when there is none. Null, with the reason in
    // `erro`, when the port cannot be had; no thread is left then.
    static std::shared_ptr<TEscutaGertec> obter(quint16 porta, const TAmbienteServico& ambiente, QString& erro);

    ~TEscutaGertec();
    TEscutaGertec(const TEscutaGertec&) = delete;
    TEscutaGertec& operator=(const TEscutaGertec&) = delete;

    // Both wait for the event in hand: after desanexar no event of the listener uses the
    // driver. anexar answers the name of the driver that was there first; empty when none.
    QString anexar(const TQVPEquip_GertecBuscaPrecoG2& driver);
    void desanexar(const TQVPEquip_GertecBuscaPrecoG2& driver);
    // The port it listens on.
    quint16 porta() const { return m_porta; }

private:
    class Worker;
    explicit TEscutaGertec(const TAmbienteServico& ambiente);
    bool escutar(quint16 porta, QString& erro);

    const TAmbienteServico& m_ambiente;
    quint16 m_porta = 0;  // set once, before the listener is shared
    QThread m_thread;
    Worker* m_worker;  // lives on m_thread; deleted there
};

class TEscutaGertec::Worker : public QObject {
public:
    explicit Worker(const TAmbienteServico& ambiente) : m_ambiente(ambiente) {}

    bool escutar(quint16 porta, QString& erro)
    {
        m_server = std::make_unique<QTcpServer>();
        // A burst of terminals (the service restarting) waits in the queue, not for a retry.
        m_server->setListenBacklogSize(m_ambiente.portaServico.maxConexoesLeitoras);
        QObject::connect(m_server.get(), &QTcpServer::newConnection, this, [this] { aceitar(); });
        if (m_server->listen(QHostAddress::Any, porta)) return true;
        erro = m_server->errorString();
        m_server.reset();
        return false;
    }

    quint16 porta() const { return m_server->serverPort(); }

    QString anexar(const TQVPEquip_GertecBuscaPrecoG2* driver)
    {
        const QString primeiro = m_drivers.empty() ? QString() : m_drivers.front().driver->NomeEquipamento();
        m_drivers.push_back({driver, qv::net::HostAllowList::parse(driver->IPEquipamento())});
        return primeiro;
    }

    void desanexar(const TQVPEquip_GertecBuscaPrecoG2* driver)
    {
        std::erase_if(m_drivers, [driver](const Membro& membro) { return membro.driver == driver; });
    }

private:
    struct Membro {
        const TQVPEquip_GertecBuscaPrecoG2* driver;
        qv::net::HostAllowList endereco;  // empty when the set names no terminal
    };

    // The lane that serves `peer`; null when the peer may not use the listener.
    const TQVPEquip_GertecBuscaPrecoG2* driverDe(const QHostAddress& peer) const
    {
        for (const Membro& membro : m_drivers) {
            if (!membro.endereco.isEmpty() && membro.endereco.allows(peer)) return membro.driver;
        }
        if (m_drivers.empty() || !m_ambiente.portaServico.hostsPermitidos.allows(peer)) return nullptr;
        return m_drivers.front().driver;
    }

    TCartoesGertec& cartoes()
    {
        if (!m_cartoes) m_cartoes = std::make_unique<TCartoesGertec>(m_ambiente);
        return *m_cartoes;
    }
    TBancoEquipamento& banco() { return cartoes().banco(); }

    void aceitar()
    {
        // Every terminal that came is greeted before any of them is logged.
        int conectadas = 0;
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            const QHostAddress peer = socket->peerAddress();
            QString motivo;
            if (!driverDe(peer)) {
                motivo = QStringLiteral("endereço não permitido");
            } else if (m_abertas >= m_ambiente.portaServico.maxConexoesLeitoras) {
                motivo = QStringLiteral("limite de conexões atingido");
            }
            if (!motivo.isEmpty()) {
                socket->abort();
                socket->deleteLater();
                m_ambiente.logTexto(QStringLiteral("Conexão recusada na leitora Gertec (porta %1): %2, %3")
                                        .arg(m_server->serverPort())
                                        .arg(qv::net::addressText(peer), motivo));
                continue;
            }
            servir(socket);
            ++conectadas;
        }
        for (; conectadas > 0; --conectadas) banco().registrar(QStringLiteral("Leitora conectada:"));
    }

    // One terminal: what it sent since its last text, an idle timer that closes it and a
    // timer that takes the text once the terminal has paused.
    struct Terminal {
        QTcpSocket* socket;
        QByteArray recebido;
        QTimer* ocioso;
        QTimer* pausa;
    };

    void servir(QTcpSocket* socket)
    {
        ++m_abertas;
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        auto terminal = std::make_shared<Terminal>(Terminal{socket, {}, new QTimer(socket), new QTimer(socket)});
        terminal->ocioso->setSingleShot(true);
        terminal->ocioso->setInterval(m_ambiente.portaServico.limites.idleTimeout);
        terminal->pausa->setSingleShot(true);
        terminal->pausa->setInterval(kPausaTexto);
        QObject::connect(terminal->ocioso, &QTimer::timeout, socket, [socket] { socket->abort(); });
        QObject::connect(terminal->pausa, &QTimer::timeout, socket, [this, terminal] { ServerSocketClientRead(*terminal); });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, terminal] { receber(*terminal); });
        // Queued: the socket may be in the middle of one of its own signals.
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_abertas;
            socket->deleteLater();
        }, Qt::QueuedConnection);
        terminal->ocioso->start();
        ServerSocketClientConnect(*socket);
    }

    // The greeting; its log line is written by aceitar(), once every new terminal has it.
    static void ServerSocketClientConnect(QTcpSocket& socket)
    {
        enviar(socket, QByteArrayLiteral("#ok"));
        enviar(socket, QByteArrayLiteral("#alwayslive"));
    }

    // TCP may cut a text anywhere: bytes are gathered until the terminal pauses.
    void receber(Terminal& terminal)
    {
        const qsizetype limite = m_ambiente.portaServico.limites.maxCommandBytes;
        // One byte past the cap tells a text that is too long from one that just fits.
        terminal.recebido += terminal.socket->read(limite - terminal.recebido.size() + 1);
        if (terminal.recebido.size() > limite) {
            terminal.pausa->stop();
            terminal.ocioso->stop();
            terminal.socket->abort();
            m_ambiente.logTexto(QStringLiteral("Conexão fechada na leitora Gertec: texto maior que %1 bytes.").arg(limite));
            return;
        }
        terminal.ocioso->start();
        terminal.pausa->start();
    }

    void ServerSocketClientRead(Terminal& terminal)
    {
        QTcpSocket& socket = *terminal.socket;
        const QString texto = QString::fromLatin1(std::exchange(terminal.recebido, {})).trimmed();
        // Written with the first card's transaction; on its own when the text holds none.
        QString linhaLog = QStringLiteral("Recebendo dados: ") + qv::gertec::textoRecebidoLog(texto);
        bool semPista = false;
        for (const QString& codigo : qv::gertec::codigosRecebidos(texto)) {
            // Looked up again per code: the lane may have left while an earlier code was served.
            const TQVPEquip_GertecBuscaPrecoG2* driver = driverDe(socket.peerAddress());
            if (!driver) {
                semPista = true;
                break;
            }
            enviar(socket, qv::gertec::textoTerminal(QStringLiteral("LIBERADO")));
            try {
                enviar(socket, qv::gertec::textoTerminal(
                                   driver->processarCartao(codigo, cartoes(), std::exchange(linhaLog, {}))));
            } catch (const std::exception& erro) {
                // The terminal shows the first answer only; the card's work was undone.
                m_ambiente.logTexto(QStringLiteral("Leitora Gertec: cartão %1 não processado.\r%2")
                                        .arg(codigo, QString::fromUtf8(erro.what())));
            }
        }
        if (!linhaLog.isEmpty()) banco().registrar(linhaLog);
        if (semPista) socket.abort();
    }

    // Written out before the card's database work, so that the terminal never waits for it.
    static void enviar(QTcpSocket& socket, const QByteArray& texto)
    {
        socket.write(texto);
        socket.flush();
    }

    const TAmbienteServico& m_ambiente;
    std::vector<Membro> m_drivers;
    int m_abertas = 0;
    // Declared before the server: the terminals' sockets go first.
    std::unique_ptr<TCartoesGertec> m_cartoes;
    std::unique_ptr<QTcpServer> m_server;
};

std::shared_ptr<TEscutaGertec> TEscutaGertec::obter(quint16 porta, const TAmbienteServico& ambiente, QString& erro)
{
    // One listener per port in the process: a second Gertec equipment joins the first one's.
    static std::mutex s_trava;
    static std::map<quint16, std::weak_ptr<TEscutaGertec>> s_escutas;
    const std::lock_guard trava(s_trava);
    if (auto existente = s_escutas[porta].lock()) return existente;
    std::shared_ptr<TEscutaGertec> escuta(new TEscutaGertec(ambiente));
    if (!escuta->escutar(porta, erro)) return nullptr;
    // Port 0 takes any free port: the listener is found again by the port it got too.
    s_escutas[porta] = escuta;
    s_escutas[escuta->porta()] = escuta;
    return escuta;
}

TEscutaGertec::TEscutaGertec(const TAmbienteServico& ambiente) : m_ambiente(ambiente), m_worker(new Worker(ambiente))
{
    m_thread.setObjectName(QStringLiteral("LeitoraGertec"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

TEscutaGertec::~TEscutaGertec()
{
    // The worker, its server, sockets and attachment go on their own thread, after the event
    // in hand; then that thread's loop ends.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] {
        delete worker;
        QThread::currentThread()->quit();
    });
    if (m_thread.wait(QDeadlineTimer(kLimiteFimEscuta))) return;
    // A terminal's event stuck on the database still uses the worker.
    m_ambiente.logTexto(QStringLiteral("A leitora Gertec não terminou em %1 ms; o serviço será encerrado.")
                            .arg(kLimiteFimEscuta.count()));
    qv::endProgram(kSaidaEquipamentoNaoTerminou);
}

bool TEscutaGertec::escutar(quint16 porta, QString& erro)
{
    bool ok = false;
    QMetaObject::invokeMethod(m_worker, [&] {
        ok = m_worker->escutar(porta, erro);
        if (ok) m_porta = m_worker->porta();
    }, Qt::BlockingQueuedConnection);
    return ok;
}

QString TEscutaGertec::anexar(const TQVPEquip_GertecBuscaPrecoG2& driver)
{
    QString primeiro;
    QMetaObject::invokeMethod(m_worker, [&] { primeiro = m_worker->anexar(&driver); }, Qt::BlockingQueuedConnection);
    return primeiro;
}

void TEscutaGertec::desanexar(const TQVPEquip_GertecBuscaPrecoG2& driver)
{
    QMetaObject::invokeMethod(m_worker, [&] { m_worker->desanexar(&driver); }, Qt::BlockingQueuedConnection);
}

// ---- the driver -----------------------------------------------------------------------------

quint16 TQVPEquip_GertecBuscaPrecoG2::portaEscuta()
{
    bool ok = false;
    const uint porta = qEnvironmentVariable(qv::gertec::kVariavelPorta).trimmed().toUInt(&ok);
    return ok && porta <= std::numeric_limits<quint16>::max() ? static_cast<quint16>(porta) : qv::gertec::kPortaPadrao;
}

TQVPEquip_GertecBuscaPrecoG2::TQVPEquip_GertecBuscaPrecoG2(const TAmbienteServico& ambiente, quint16 porta)
    : TQVPEquipamento(ambiente, std::make_unique<TParamsGertecServico>()),
      FPorta(porta),
      FLocalParams(static_cast<qv::TQVPEquipParams_GertecBuscaPrecoG2&>(Params()))
{
}

TQVPEquip_GertecBuscaPrecoG2::~TQVPEquip_GertecBuscaPrecoG2()
{
    // The thread uses this object's fields up to its end.
    finalizarThread();
}

TQVPTipoVeiculo TQVPEquip_GertecBuscaPrecoG2::getTipoVeiculo(const QString& codigo)
{
    if (codigo.startsWith(QLatin1String("555"))) return tpvMoto;
    if (codigo.startsWith(QLatin1String("666"))) return tpvCaminhonete;
    return tpvCarro;
}

void TQVPEquip_GertecBuscaPrecoG2::DoSetParams()
{
    const int acao = FLocalParams.Acao();
    FTipoAcao = acao >= std::numeric_limits<std::int16_t>::min() && acao <= std::numeric_limits<std::int16_t>::max()
                    ? TFuncoesAcesso::getTipoAcao(static_cast<std::int16_t>(acao))
                    : tacNenhuma;
    FLayoutCartaMoto = FLocalParams.LayoutCartaoMoto();
    FLayoutCartaCarro = FLocalParams.LayoutCartaoCarro();
    FLayoutCartaCaminhonete = FLocalParams.LayoutCartaoCaminhonete();
    FIPEquipamento = static_cast<TParamsGertecServico&>(FLocalParams).IPEquipamento();
}

void TQVPEquip_GertecBuscaPrecoG2::ciclo()
{
    abrirEscuta();
    pausar(std::chrono::seconds(5));
}

void TQVPEquip_GertecBuscaPrecoG2::abrirEscuta()
{
    if (FServerSocket) return;
    QString erro;
    FServerSocket = TEscutaGertec::obter(FPorta, ambiente(), erro);
    ++FTentativasEscuta;
    if (!FServerSocket) {
        if (FErroEscuta.falhou(erro)) {
            logAcesso(QStringLiteral("Leitora Gertec do equipamento %1: não foi possível abrir a porta %2.\r%3")
                          .arg(NomeEquipamento())
                          .arg(FPorta)
                          .arg(erro));
        }
        return;
    }
    FErroEscuta.recuperou();
    FPortaEscutada = FServerSocket->porta();
    const QString primeiro = FServerSocket->anexar(*this);
    if (primeiro.isEmpty()) {
        logAcesso(QStringLiteral("Leitora Gertec do equipamento %1 aguardando na porta %2.")
                      .arg(NomeEquipamento())
                      .arg(FPortaEscutada.load()));
    } else {
        logAcesso(QStringLiteral("Leitora Gertec do equipamento %1: porta %2 compartilhada com o equipamento %3.")
                      .arg(NomeEquipamento())
                      .arg(FPortaEscutada.load())
                      .arg(primeiro));
    }
}

void TQVPEquip_GertecBuscaPrecoG2::DoTerminate()
{
    if (FServerSocket) {
        FServerSocket->desanexar(*this);
        FServerSocket.reset();
    }
    TQVPEquipamento::DoTerminate();
}

QString TQVPEquip_GertecBuscaPrecoG2::processarCartao(const QString& codigo, TCartoesGertec& cartoes,
                                                     const QString& linhaLog) const
{
    ambiente().logTexto(QStringLiteral("Processando: ") + codigo);
    TBancoEquipamento& banco = cartoes.banco();
    try {
        if (!banco.conectar()) throw std::runtime_error("Banco de dados não conectado.");
        for (int tentativa = 1;; ++tentativa) {
            try {
                // One transaction per card: its checks, its entry and its log line, one commit.
                qv::fb::Transaction trans(*banco.db().getDatabase(),
                                          qv::fb::TransactionOptions::readCommittedWait(kEsperaCartaoSegundos));
                trans.start();
                if (!linhaLog.isEmpty()) banco.registrar(trans, linhaLog);
                const QString resposta = decidirCartao(trans, codigo, cartoes);
                trans.commit();
                return resposta;
            } catch (const qv::fb::Error& erro) {
                // Another thread registered the card meanwhile: the next attempt sees its movement.
                if (!erro.isLockConflict() || tentativa == kTentativasEntrada) throw;
            }
        }
    } catch (...) {
        // The line went with the card's transaction.
        if (!linhaLog.isEmpty()) banco.registrar(linhaLog);
        throw;
    }
}

QString TQVPEquip_GertecBuscaPrecoG2::decidirCartao(qv::fb::Transaction& trans, const QString& codigo,
                                                    TCartoesGertec& cartoes) const
{
    if (FTipoAcao != tacEntrada) {
        if (!cartoes.consultas().EhSmartCardAtivo(trans, codigo)) return kRespostaInvalido;
        return FTipoAcao == tacSaida ? kRespostaSaida : kRespostaSemAcao;
    }
    // Only an active card's row is locked, from the check to the commit of its movement.
    if (!TQVP_FuncoesVORAN::bloquearCartaoEntrada(trans, codigo)) return kRespostaInvalido;
    // A look-up that fails throws: the card is then not registered, never taken for one
    // without an open stay.
    if (cartoes.consultas().existeAcessoEntrada(trans, codigo)) return kRespostaSemSaida;
    cartoes.voran().addEntradaVoranMovto(&trans, codigo, qv::fb::serverTimestamp(trans), std::nullopt,
                                         getTipoVeiculo(codigo));
    return kRespostaLiberado;
}
