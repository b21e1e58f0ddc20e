#include "service/un_Equip_Henry8X.h"

#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_TypesVORAN.h"
#include "service/un_srv_quadrivo_acesso.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace qv::service::henry8x {

namespace {

// A failure of the link itself, as opposed to one of the data sent over it.
class ELinkHenry8X : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr auto kLimiteEscrita = 3s;

int milissegundos(std::chrono::nanoseconds tempo)
{
    if (tempo <= 0ns) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(tempo).count());
}

std::string erroSistema(const char* onde, int erro)
{
    return std::string(onde) + ": " + std::strerror(erro);
}

void opcao(int fd, int nivel, int nome, int valor)
{
    ::setsockopt(fd, nivel, nome, &valor, sizeof valor);
}

// Connects one address, waiting up to the deadline; the descriptor, or -1 with errno's text.
int conectarEndereco(const addrinfo& endereco, Clock::time_point fim, std::string& erro)
{
    const int fd = ::socket(endereco.ai_family, endereco.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            endereco.ai_protocol);
    if (fd < 0) {
        erro = erroSistema("socket", errno);
        return -1;
    }
    if (::connect(fd, endereco.ai_addr, endereco.ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS) {
        pollfd espera{fd, POLLOUT, 0};
        const int pronto = ::poll(&espera, 1, milissegundos(fim - Clock::now()));
        int falha = 0;
        socklen_t tamanho = sizeof falha;
        if (pronto > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &falha, &tamanho) == 0 && falha == 0) return fd;
        erro = pronto == 0 ? std::string("tempo de conexão esgotado") : erroSistema("connect", falha ? falha : errno);
    } else {
        erro = erroSistema("connect", errno);
    }
    ::close(fd);
    return -1;
}

QString textoErro(const std::exception& erro)
{
    if (const auto* params = dynamic_cast<const qv::EquipParamsError*>(&erro)) return params->text();
    if (const auto* banco = dynamic_cast<const qv::fb::Error*>(&erro)) return banco->text();
    return QString::fromUtf8(erro.what());
}

}  // namespace

// ---- keys ------------------------------------------------------------------------------------

bool modeloEntrada(int modelo)
{
    return modelo == 1 || modelo == 3 || modelo == 4;
}

bool modeloSaida(int modelo)
{
    return modelo == 2 || modelo == 3 || modelo == 5;
}

QString numeroNormal(const QString& codigo)
{
    bool ok = false;
    const qlonglong numero = codigo.trimmed().toLongLong(&ok, 10);
    if (!ok) throw MessageError("Código lido pelo equipamento não é um número: \"" + codigo.toStdString() + "\"");
    return QString::number(numero);
}

std::optional<QString> chaveSemCartao(int modelo, int tipoLeitor, const QString& codigo, const QDateTime& hora)
{
    if (modelo == kModeloValidador) return numeroNormal(codigo);
    if (tipoLeitor != kLeitorTicket) return std::nullopt;
    std::optional<QString> chave;
    if (modeloEntrada(modelo)) {
        if (codigo.startsWith(u"88"))
            chave = numeroNormal(codigo);
        else if (codigo.startsWith(u"00") || codigo.startsWith(u"90"))
            chave = numeroNormal(codigo.mid(8, 12));
        else
            chave = hora.toString(u"yyMMddssmmHH");
    }
    // Model 3 decides as an exit too, and the exit's key is the one kept.
    if (modeloSaida(modelo)) chave = numeroNormal(codigo);
    return chave;
}

// ---- link ------------------------------------------------------------------------------------

TLinkHenry8X::~TLinkHenry8X()
{
    fechar();
}

bool TLinkHenry8X::conectar(const QString& host, int porta, std::chrono::milliseconds limite, QString& erro)
{
    fechar();
    const Clock::time_point fim = Clock::now() + limite;
    addrinfo pedido{};
    pedido.ai_family = AF_UNSPEC;
    pedido.ai_socktype = SOCK_STREAM;
    addrinfo* enderecos = nullptr;
    const int resolvido = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(porta).constData(), &pedido,
                                        &enderecos);
    if (resolvido != 0) {
        erro = QString::fromUtf8(::gai_strerror(resolvido));
        return false;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> dono(enderecos, &::freeaddrinfo);
    std::string motivo = "sem endereço";
    for (const addrinfo* e = enderecos; e; e = e->ai_next) {
        const int fd = conectarEndereco(*e, fim, motivo);
        if (fd < 0) continue;
        opcao(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
        opcao(fd, IPPROTO_TCP, TCP_KEEPIDLE, 3);
        opcao(fd, IPPROTO_TCP, TCP_KEEPINTVL, 1);
        // Frames are small and answered at once.
        opcao(fd, IPPROTO_TCP, TCP_NODELAY, 1);
        const std::lock_guard trava(m_trava);
        m_fd = fd;
        return true;
    }
    erro = QString::fromStdString(motivo);
    return false;
}

void TLinkHenry8X::fechar() noexcept
{
    const std::lock_guard trava(m_trava);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool TLinkHenry8X::conectado() const
{
    const std::lock_guard trava(m_trava);
    return m_fd >= 0;
}

QByteArray TLinkHenry8X::ler(std::chrono::milliseconds limite, qsizetype maximo)
{
    // Only the driver's thread closes the descriptor, and it is the one reading here.
    const int fd = m_fd;
    if (fd < 0) throw ELinkHenry8X("Conexão com o equipamento fechada");
    pollfd espera{fd, POLLIN, 0};
    const int pronto = ::poll(&espera, 1, milissegundos(limite));
    if (pronto < 0) {
        if (errno == EINTR) return {};
        throw ELinkHenry8X(erroSistema("poll", errno));
    }
    if (pronto == 0) return {};
    QByteArray bytes(maximo, Qt::Uninitialized);
    const ssize_t lidos = ::recv(fd, bytes.data(), static_cast<size_t>(maximo), MSG_DONTWAIT);
    if (lidos == 0) throw ELinkHenry8X("O equipamento encerrou a conexão");
    if (lidos < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {};
        throw ELinkHenry8X(erroSistema("recv", errno));
    }
    bytes.truncate(lidos);
    return bytes;
}

void TLinkHenry8X::descartarEntrada()
{
    const int fd = m_fd;
    if (fd < 0) return;
    char lixo[4096];
    // Bounded: a controller that keeps sending is cut off by the reconnection that follows.
    for (int i = 0; i < 64 && ::recv(fd, lixo, sizeof lixo, MSG_DONTWAIT) > 0; ++i) {
    }
}

bool TLinkHenry8X::escrever(const QByteArray& quadro)
{
    const std::lock_guard trava(m_trava);
    if (m_fd < 0) return false;
    const Clock::time_point fim = Clock::now() + kLimiteEscrita;
    qsizetype enviados = 0;
    while (enviados < quadro.size()) {
        const ssize_t n = ::send(m_fd, quadro.constData() + enviados, static_cast<size_t>(quadro.size() - enviados),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            enviados += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd espera{m_fd, POLLOUT, 0};
            if (::poll(&espera, 1, milissegundos(fim - Clock::now())) > 0) continue;
        }
        const std::string motivo = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK
                                       ? erroSistema("send", errno)
                                       : std::string("tempo de escrita esgotado");
        // The driver's next read sees the link gone and connects again; the descriptor
        // itself is closed on the driver's thread only.
        ::shutdown(m_fd, SHUT_RDWR);
        throw ELinkHenry8X("Falha ao escrever para o equipamento: " + motivo);
    }
    return true;
}

// ---- decisions -------------------------------------------------------------------------------

struct TAtendimentoHenry8X::Estado {
    explicit Estado(const OnlineRequest& r) : requisicao(r) {}

    const OnlineRequest& requisicao;
    QString chave;
    std::int64_t cartao = -1;
    QString mensagem = QStringLiteral("Acesso negado");
    int codigo = kGrantCode;
    bool credenciado = false;
    bool liberado = false;
    // Read once per request: the decisions ask again before anything is written.
    std::optional<bool> entradaAberta;
    std::optional<bool> cartaoCredenciado;
};

TAtendimentoHenry8X::TAtendimentoHenry8X(TEquipamentoOnline equipamento, TDBFuncoesFIB& db, TFuncoesAcesso& acesso,
                                         TQVP_FuncoesVORAN& voran, Log log)
    : m_equip(std::move(equipamento)), m_db(db), m_acesso(acesso), m_voran(voran), m_log(std::move(log))
{
}

bool TAtendimentoHenry8X::entradaAberta(Estado& e)
{
    if (!e.entradaAberta) e.entradaAberta = m_acesso.existeAcessoEntrada(e.chave);
    return *e.entradaAberta;
}

bool TAtendimentoHenry8X::cartaoCredenciado(Estado& e)
{
    if (!e.cartaoCredenciado) e.cartaoCredenciado = m_acesso.ehSmartCardCredenciado(e.cartao);
    return *e.cartaoCredenciado;
}

QDateTime TAtendimentoHenry8X::agora()
{
    return m_db.getDataHoraServidor();
}

TRespostaOnline TAtendimentoHenry8X::atender(const OnlineRequest& requisicao, qv::fb::Transaction& trans)
{
    Estado e(requisicao);
    std::optional<QString> chave =
        chaveSemCartao(m_equip.modelo, m_equip.tipoLeitor, requisicao.code, requisicao.eventTime);
    const bool leitorDeCartao = m_equip.tipoLeitor == 0 || m_equip.tipoLeitor == 1;
    if ((!chave && leitorDeCartao) || requisicao.reader == m_equip.leitoraCredenciado) {
        const QString numero = numeroNormal(requisicao.code);
        if (!m_acesso.EhSmartCardAtivo(numero)) {
            m_log(QStringLiteral("Cartão invalido: ") + numero);
            return {TRespostaOnline::Tipo::Negar, kDenyCode, QStringLiteral("Cartao invalido"), {}};
        }
        chave = numero;
        e.cartao = m_acesso.getSmartCardCod(numero);
    }
    if (!chave) return {};
    e.chave = *chave;
    // The check for an open stay and the entry of one card are serialised with the other
    // equipment threads registering the same card.
    if (e.cartao >= 0 && modeloEntrada(m_equip.modelo)) TQVP_FuncoesVORAN::bloquearCartaoEntrada(trans, e.chave);

    if (m_equip.modelo == kModeloValidador) {
        if (entradaAberta(e)) {
            // A validation that was not stored must not tell the driver it may leave.
            if (!m_voran.liberarSaida(nullptr, e.chave, m_equip.tempoValidade))
                throw std::runtime_error("Não foi possível liberar a saída de " + e.chave.toStdString());
            e.liberado = true;
        } else {
            e.mensagem = QStringLiteral("SEM ACESSO DE ENTRADA");
        }
    }
    if (modeloEntrada(m_equip.modelo)) decidirEntrada(e);
    if (modeloSaida(m_equip.modelo)) decidirSaida(e);

    QString movimento;
    if (e.liberado && (m_equip.modelo == 1 || m_equip.modelo == 4)) {
        std::optional<QByteArray> imagem = obterImagem();
        movimento = QStringLiteral("entrada ") + e.chave + QStringLiteral(" (movimento ")
                    + m_voran.addEntradaVoranMovto(&trans, e.chave, requisicao.eventTime, imagem, tpvCarro)
                    + QStringLiteral(")");
        imagem.reset();
        if (e.credenciado) m_acesso.setUltimoAcessoCredenciadoSmartCard(e.cartao, agora());
    } else if (e.liberado && modeloSaida(m_equip.modelo)) {
        if (registrarSaida(trans, e.chave)) {
            movimento = QStringLiteral("saída ") + e.chave;
            if (e.credenciado) m_acesso.setUltimoAcessoCredenciadoSmartCard(e.cartao, agora());
        } else {
            // Opening the gate on a stay that stays open would let the vehicle out unpaid.
            e.liberado = false;
            e.mensagem = QStringLiteral("SEM ENTRADA");
        }
    }

    if (e.liberado) {
        m_log(QStringLiteral("Acesso liberado(") + m_equip.nome + QStringLiteral("): ") + e.chave);
        return {TRespostaOnline::Tipo::Liberar, e.codigo, {}, movimento};
    }
    m_log(e.mensagem + QStringLiteral("(") + m_equip.nome + QStringLiteral("): ") + e.chave);
    return {TRespostaOnline::Tipo::Negar, kDenyCode, e.mensagem, {}};
}

void TAtendimentoHenry8X::decidirEntrada(Estado& e)
{
    const int leitor = e.requisicao.reader;
    if (leitor == m_equip.leitoraCredenciado && e.cartao >= 0 && cartaoCredenciado(e)
        && m_acesso.podeAcessarSmartCard(e.cartao, e.mensagem)) {
        e.credenciado = true;
        e.liberado = true;
        if (entradaAberta(e)) {
            e.mensagem = QStringLiteral("SAIDA PENDENTE");
            e.liberado = false;
        }
    }
    if (!e.liberado && leitor == m_equip.leitoraAcesso) {
        // A second open stay on one card or ticket would leave the first for ever open.
        if (entradaAberta(e))
            e.mensagem = QStringLiteral("SAIDA PENDENTE");
        else
            e.liberado = true;
    }
}

void TAtendimentoHenry8X::decidirSaida(Estado& e)
{
    const int leitor = e.requisicao.reader;
    if (leitor == m_equip.leitoraCredenciado && e.cartao >= 0 && cartaoCredenciado(e)
        && m_acesso.getSmartCardSituacaoCredenciado(e.cartao) == qv::acs::kSituacaoCartaoAtivo) {
        const QString pessoa = m_acesso.getCodCredenciadoSmartCard(e.cartao);
        e.credenciado = true;
        e.liberado = true;
        if (!entradaAberta(e)) {
            e.mensagem = QStringLiteral("SEM ENTRADA");
            e.liberado = false;
        }
        if (e.liberado && m_acesso.getTipoControleAcessoCred(pessoa) == qv::acs::kFormaCredito
            && m_acesso.getSaldoAcessoCred(pessoa) < 0) {
            e.mensagem = QStringLiteral("SEM CREDITO");
            e.liberado = false;
        }
    }
    if (!e.liberado && leitor == m_equip.leitoraAcesso) {
        if (saidaLiberadaNoPrazo(e.chave)) {
            e.liberado = true;
        } else if (entradaAberta(e)) {
            e.mensagem = m_equip.tipoLeitor == kLeitorTicket ? QStringLiteral("Valide o ticket")
                                                             : QStringLiteral("Valide o cartão");
        }
    }
    if (e.liberado && leitor == 10) e.codigo = 6;
}

bool TAtendimentoHenry8X::saidaLiberadaNoPrazo(const QString& chave)
{
    const auto liberacao = m_acesso.getUltLiberacaoSmartCard(chave.toLongLong());
    if (!liberacao || liberacao->isEmpty() || !liberacao->fieldByName(QStringLiteral("DH_SAIDA")).isNull()) return false;
    const QDateTime liberado = liberacao->fieldByName(QStringLiteral("DH_LIBERADO")).asDateTime();
    const qint64 extra = getParamTempoExtraToleranciaSaida(m_db);
    return agora() <= liberado.addSecs(extra * 60);
}

std::optional<QByteArray> TAtendimentoHenry8X::obterImagem()
{
    if (m_equip.urlSnapshot.isEmpty()) return std::nullopt;
    ResultadoSnapshot resultado = obterSnapshot(m_equip.urlSnapshot, m_equip.snapshot);
    if (!resultado.imagem) m_log(QStringLiteral("Imagem não obtida(") + m_equip.nome + QStringLiteral("): ") + resultado.erro);
    return std::move(resultado.imagem);
}

bool TAtendimentoHenry8X::registrarSaida(qv::fb::Transaction& trans, const QString& numero)
{
    try {
        trans.start();
        qv::fb::Statement leitura(
            trans, QStringLiteral("select VORAN_MOVTO.*,         ac.ACS_FCA_ID   from VORAN_MOVTO VORAN_MOVTO    "
                                  "inner join VORAN_TABELAPRECO b on b.HANDLE25 = VORAN_MOVTO.FK_CATEGORIA   "
                                  "left join ACS_CREDENCIADO ac on ac.FAT_CONTRATO_ID = VORAN_MOVTO.FAT_CONTRATO_ID  "
                                  "where VORAN_MOVTO.NU_SMARTCARD = :NU_SMARTCARD    and VORAN_MOVTO.dh_saida is null"));
        leitura.setParam(QStringLiteral("NU_SMARTCARD"), numero);
        leitura.open();
        if (!leitura.fetch()) return false;
        const auto campo = [&leitura](const char* nome) {
            return leitura.field(leitura.fieldIndex(QString::fromLatin1(nome)));
        };
        const QString handle = campo("HANDLE25").asString();
        const qv::fb::Value contrato = campo("FAT_CONTRATO_ID");
        const qv::fb::Value forma = campo("ACS_FCA_ID");
        qv::TQVP_ACESSOVORAN acesso;
        acesso.setCodTabPreco(campo("FK_CATEGORIA").asString());
        acesso.setDHEntrada(campo("DH_ENTRADA").asDateTime());
        leitura.close();
        acesso.setDHSaida(qv::fb::serverTimestamp(trans));
        if (!contrato.isNull()) {
            acesso.setCodTipoControleAcessoCred(forma.asString());
            acesso.setEhMensalista(true);
        }
        m_voran.calcularValorSaida(acesso);

        const bool faturamentoPos =
            !contrato.isNull() && !forma.isNull() && forma.asInteger() == qv::acs::kFormaFaturamentoPos;
        QString sql = QStringLiteral("update VORAN_MOVTO set DH_SAIDA = :DH_SAIDA, FK_SITUACAO = :FK_SITUACAO, "
                                     "SEG_USUARIO_ID_SAIDA = 1");
        if (faturamentoPos) sql += QStringLiteral(", VL_CP = :VL_CP, VL_TOTAL = :VL_TOTAL");
        // Only a stay still open is closed: two exits racing for it close it once.
        sql += QStringLiteral(" where HANDLE25 = :HANDLE25 and DH_SAIDA is null");
        qv::fb::Statement fechamento(trans, sql);
        fechamento.setParam(QStringLiteral("DH_SAIDA"), acesso.DHSaida());
        fechamento.setParam(QStringLiteral("FK_SITUACAO"), qv::voran::kSituacaoFechado);
        fechamento.setParam(QStringLiteral("HANDLE25"), handle);
        if (faturamentoPos) {
            fechamento.setParam(QStringLiteral("VL_CP"), acesso.ValorConvTabPrecoCP());
            fechamento.setParam(QStringLiteral("VL_TOTAL"), acesso.ValorReceber());
        }
        if (fechamento.execute() == 0) return false;
        if (faturamentoPos) {
            m_voran.registrarConvenioReceber(&trans, handle, acesso.DHSaida(), acesso.ValorConvTabPrecoCP());
        }
        return true;
    } catch (const std::exception& erro) {
        throw std::runtime_error(("RegistraSaidaVoranMovto\r" + textoErro(erro)).toStdString());
    }
}

}  // namespace qv::service::henry8x

// ---- driver ----------------------------------------------------------------------------------

namespace h8 = qv::service::henry8x;

namespace {

// A request is a few dozen bytes; the cap bounds what a faulty controller can make us hold.
constexpr h8::FrameReader::Limits kLimitesLeitura{4096, 64 * 1024};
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
      FLeitor(kLimitesLeitura)
{
}

TEquip_Henry8X::~TEquip_Henry8X()
{
    // The thread uses the members of this class: it ends before they go.
    Terminate();
    aguardarFim(std::chrono::hours(1));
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
                + h8::textoErro(erro));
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
        registrar(QStringLiteral("Erro no Equipamento ") + identificacao() + QStringLiteral("\r") + h8::textoErro(erro));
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
    registrar(QStringLiteral("Equipamento conectado com sucesso.") + identificacao());
    atualizarDataHora();
    return true;
}

void TEquip_Henry8X::atenderAte(Clock::time_point fim)
{
    for (auto resta = fim - Clock::now(); resta > Clock::duration::zero() && !Terminated();
         resta = fim - Clock::now()) {
        const QByteArray bytes = FClient.ler(std::chrono::ceil<std::chrono::milliseconds>(resta), kMaxLeitura);
        if (bytes.isEmpty()) continue;
        FLeitor.feed(bytes);
        // Texts completed before a framing error are still answered.
        while (const std::optional<QString> texto = FLeitor.takeText()) processarRequisicaoOnLine(*texto);
        if (FLeitor.hasError()) falhaEnquadramento();
    }
}

void TEquip_Henry8X::falhaEnquadramento()
{
    const QString motivo = h8::describe(FLeitor.error());
    try {
        FClient.escrever(h8::montarPacote(h8::onlineErrorMessage()));
    } catch (const std::exception&) {
        // The link is dropped below anyway.
    }
    FClient.descartarEntrada();
    FLeitor.reset();
    throw std::runtime_error(
        (QString(h8::kOnlineErrorText) + QStringLiteral("\r--\rPacote inválido do equipamento: ") + motivo).toStdString());
}

bool TEquip_Henry8X::bancoDisponivel()
{
    TBancoEquipamento& b = banco();
    try {
        if (b.conectar() && b.conn().connected()) return true;
        // A lost attachment is let go, so that the next request attaches again.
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
        FAtendimento = std::make_unique<h8::TAtendimentoHenry8X>(std::move(equipamento), b.db(), b.acesso(), *FVoran,
                                                                 [this](const QString& texto) { registrar(texto); });
    }
    return *FAtendimento;
}

void TEquip_Henry8X::processarRequisicaoOnLine(const QString& texto)
{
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

    std::unique_ptr<qv::fb::Transaction> trans;
    try {
        // Waits for a card's row that another equipment thread holds while it registers it.
        trans = std::make_unique<qv::fb::Transaction>(*banco().db().getDatabase(),
                                                      qv::fb::TransactionOptions::readCommittedWait(10));
        if (mensagem.kind == h8::Command::OnlineRequest) {
            const h8::OnlineRequest requisicao = h8::parseOnlineRequest(mensagem);
            const h8::TRespostaOnline resposta = atendimento().atender(requisicao, *trans);
            // Committed before the answer: the gate opens on it.
            if (trans->isActive()) trans->commit();
            responder(resposta, indice);
        } else if (mensagem.kind == h8::Command::PassageDone) {
            registrar(QStringLiteral("Acesso liberado com sucesso."));
        }
        logDebug(QStringLiteral("Comando: ") + texto);
        if (trans->isActive()) trans->commit();
    } catch (const std::exception& erro) {
        const QString causa = h8::textoErro(erro);
        try {
            enviarNegacao(indice, QString(h8::kOnlineErrorText), h8::kDenyCode);
        } catch (const std::exception&) {
            // The link is dropped by the failure raised below.
        }
        FClient.descartarEntrada();
        FLeitor.reset();
        try {
            if (trans && trans->isActive()) trans->rollback();
        } catch (const std::exception&) {
        }
        ambiente().logTexto(causa);
        throw std::runtime_error((QString(h8::kOnlineErrorText) + QStringLiteral("\r--\rComando: ") + texto
                                  + QStringLiteral("\r--\r") + causa)
                                     .toStdString());
    }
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
        falha = h8::textoErro(erro);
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
                        .arg(NomeEquipamento(), h8::textoErro(erro)));
            }
        }
    } catch (const h8::ELinkHenry8X&) {
        throw;
    } catch (const std::exception& erro) {
        registrar(QStringLiteral("Erro ao enviar os cartões ao equipamento ") + NomeEquipamento() + QStringLiteral("\r")
            + h8::textoErro(erro));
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
