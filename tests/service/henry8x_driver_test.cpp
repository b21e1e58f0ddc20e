// The Henry 8X driver end to end: a fake controller on loopback speaks the real frames to
// the driver, which decides against a database with the whole schema.
#include "core/un_funcoes.h"
#include "service/un_Equip_Henry8X.h"
#include "services/un_FuncoesVoran.h"
#include "tests/services/acesso_fixture.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/fake_henry8x.h"
#include "tests/support/proxy_tcp.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using qv::test::FakeHenry8X;
using qv::test::FrameHenry8X;
namespace h8 = qv::service::henry8x;

namespace {

constexpr auto kEspera = 5s;
const QString kNome = QStringLiteral("Totem");
const QString kAberto = QStringLiteral("i000000000000000000000001");
const QString kFechado = QStringLiteral("i000000000000000000000004");

// A camera on loopback whose answer the test chooses: a status, a type and a body, or
// silence until the client gives up.
class TinyHttpServer : public QThread {
public:
    struct Reply {
        QByteArray status = "200 OK";
        QByteArray type = "image/jpeg";
        QByteArray body = "\xFF\xD8\xFF\xE0JPEG";
        bool silent = false;
    };

    TinyHttpServer()
    {
        start();
        if (!qv::test::waitUntil([this] { return m_port.loadAcquire() != 0; }, kEspera))
            ADD_FAILURE() << "the camera did not start listening";
    }
    ~TinyHttpServer() override
    {
        quit();
        wait();
    }

    quint16 port() const { return static_cast<quint16>(m_port.loadAcquire()); }
    void setReply(const Reply& reply)
    {
        const QMutexLocker lock(&m_mutex);
        m_reply = reply;
    }
    int requests() const { return m_requests.loadAcquire(); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(*socket); });
            }
        });
        m_port.storeRelease(server.serverPort());
        exec();
    }

private:
    void answer(QTcpSocket& socket)
    {
        if (!socket.peek(socket.bytesAvailable()).contains("\r\n\r\n")) return;
        socket.readAll();
        m_requests.fetchAndAddRelease(1);
        Reply reply;
        {
            const QMutexLocker lock(&m_mutex);
            reply = m_reply;
        }
        if (reply.silent) return;
        socket.write("HTTP/1.1 " + reply.status + "\r\nContent-Type: " + reply.type
                     + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                     + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket.disconnectFromHost();
    }

    QAtomicInt m_port{0};
    QAtomicInt m_requests{0};
    QMutex m_mutex;
    Reply m_reply;
};

// One controller's settings for a test.
struct Equipamento {
    int modelo = 1;
    int tipoLeitor = 2;
    int leitoraAcesso = 1;
    int leitoraCredenciado = 2;
    int portaServico = 0;
    QString urlSnapshot = {};
    int modo = 0;  // online
};

class Henry8XDriverTest : public qv::test::AcessoTest {
protected:
    static void SetUpTestSuite()
    {
        qv::test::ensureCoreApplication();
        AcessoTest::SetUpTestSuite();
        usarTabelaRotativaPadrao();
    }

    Henry8XDriverTest()
    {
        escreverDatabaseIni(banco().alvo());
        TConfigPortaServico porta;
        porta.portaLivreQualquer = true;
        ambiente.emplace(TAmbienteServico{*funcoes, m_conf.path(), QStringLiteral("RQ57"), QStringLiteral("Quadrivo"), porta});
        opcoes.pausaSemConexao = 200ms;
        opcoes.pausaAposFalha = 200ms;
        opcoes.snapshot = {300ms, 800ms, 1024 * 1024};
    }

    ~Henry8XDriverTest() override
    {
        driver.reset();
        outros.clear();
    }

    // The drivers attach to "host/port:file" `alvo`, read at each (re)connection.
    void escreverDatabaseIni(const QString& alvo)
    {
        const auto credenciais = qv::test::Credentials::fromEnvironment();
        const qsizetype doisPontos = alvo.indexOf(u':');
        const QStringList hostPorta = alvo.left(doisPontos).split(u'/');
        QFile ini(m_conf.path() + QStringLiteral("/database.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[CONN_01]\r\nserver=%1\r\nport=%2\r\ndatabase=%3\r\nSQLDialect=3\r\nLibraryName=\r\n"
                                 "[CONN_01_PARAMS]\r\nCountParam=3\r\n0=user_name=%4\r\n1=password=%5\r\n"
                                 "2=lc_ctype=UTF8\r\n")
                      .arg(hostPorta.value(0), hostPorta.value(1), alvo.mid(doisPontos + 1), credenciais.user,
                           credenciais.password)
                      .toUtf8());
        ini.close();
    }
    // The server's port of the test's database.
    static quint16 portaDoServidor()
    {
        const QString alvo = banco().alvo();
        return static_cast<quint16>(alvo.left(alvo.indexOf(u':')).split(u'/').value(1).toUInt());
    }

    // A driver started against `ctrl`, which has taken the clock frame that opens the link.
    std::unique_ptr<TEquip_Henry8X> novoDriver(const Equipamento& e, FakeHenry8X& ctrl, const QString& nome)
    {
        auto novo = std::make_unique<TEquip_Henry8X>(*ambiente, opcoes);
        novo->setCodigoEquipamento(codigoEquipamento);
        novo->setNomeEquipamento(nome);
        novo->setModeloEquipamento(QString::number(e.modelo));
        auto& params = static_cast<qv::TQVPEquipParams_Henry8X&>(novo->Params());
        params.setIPEquipamento(QStringLiteral("127.0.0.1"));
        params.setPorta(ctrl.port());
        params.setModoTrabalho(e.modo);
        params.setTipoExpedidorAcesso(e.tipoLeitor);
        params.setNumLeitoraAcesso(e.leitoraAcesso);
        params.setNumLeitoraCredenciado(e.leitoraCredenciado);
        params.setPortaServico(e.portaServico);
        params.setURLSnapShotDLink(e.urlSnapshot);
        novo->carregarParams(QString());
        novo->setIniciar(true);
        return novo;
    }

    // Starts the driver against the fake controller and takes the clock frame that opens
    // every connection.
    void iniciar(const Equipamento& e) { iniciar(e, driver, controlador, kNome); }
    void iniciar(const Equipamento& e, std::unique_ptr<TEquip_Henry8X>& esteDriver, FakeHenry8X& esteControlador,
                 const QString& nome)
    {
        esteDriver = novoDriver(e, esteControlador, nome);
        ASSERT_TRUE(esteControlador.waitForConnections(1, kEspera));
        relogioInicial = esteControlador.nextFrame(kEspera);
        ASSERT_TRUE(relogioInicial.has_value());
        ASSERT_TRUE(relogioInicial->text.startsWith(u"01+EH+00+")) << relogioInicial->text.toStdString();
    }

    // Sends a request and answers the one frame that comes back.
    std::optional<FrameHenry8X> pedir(const QString& texto)
    {
        EXPECT_TRUE(controlador.sendText(texto));
        return controlador.nextFrame(kEspera);
    }

    static QString requisicao(const QString& indice, const QString& codigo, int leitor,
                              const QDateTime& hora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)))
    {
        return FakeHenry8X::onlineRequest(indice, codigo, hora, leitor);
    }

    static QString liberacao(const QString& indice, int codigo = 1)
    {
        return indice + QStringLiteral("+REON+00+%1]3]L I B E R A D O]1").arg(codigo);
    }
    static QString negacao(const QString& indice, const QString& mensagem)
    {
        return indice + QStringLiteral("+REON+00+30]3]") + mensagem + QStringLiteral("]1");
    }

    // The frame is exactly the one of `texto`.
    static void esperarQuadro(const std::optional<FrameHenry8X>& quadro, const QString& texto)
    {
        ASSERT_TRUE(quadro.has_value()) << "no answer, expected " << texto.toStdString();
        EXPECT_TRUE(quadro->valid);
        EXPECT_EQ(quadro->bytes, FakeHenry8X::frame(texto)) << quadro->text.toStdString();
    }

    // A number no other test of this program uses.
    static QString numeroUnico(int prefixo)
    {
        static int s_seq = 0;
        return QStringLiteral("%1%2").arg(prefixo).arg(++s_seq, 6, 10, QLatin1Char('0'));
    }

    // An open stay of the card or ticket on the default price table.
    static QString novaEstadia(const QString& numero, const QDateTime& entrada, std::optional<QDateTime> liberado)
    {
        const QString handle = db().getGenerator(QStringLiteral("VORAN_MOVTO"));
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, DH_LIBERADO, "
                                "FK_SITUACAO, FL_STATUS, FK_EMPRESA, FK_CATEGORIA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), "
                                "'SEMPLACA', :NUM, :ENTRADA, :LIBERADO, :SIT, 0, :SIT, :CAT)"),
                 {{QStringLiteral("H"), handle},
                  {QStringLiteral("NUM"), numero},
                  {QStringLiteral("ENTRADA"), entrada},
                  {QStringLiteral("LIBERADO"), liberado ? qv::fb::Value(*liberado) : qv::fb::Value()},
                  {QStringLiteral("SIT"), kAberto},
                  {QStringLiteral("CAT"), qv::voran::kTabelaPrecoPadrao}});
        return handle;
    }

    struct Estadia {
        QDateTime entrada;
        qv::fb::Value saida;
        qv::fb::Value liberado;
        QString situacao;
        qv::fb::Value imagem;
    };
    static std::vector<Estadia> estadias(const QString& numero)
    {
        std::vector<Estadia> resultado;
        for (const auto& r : linhas(QStringLiteral("select DH_ENTRADA, DH_SAIDA, DH_LIBERADO, FK_SITUACAO, BL_IMAGE_01 "
                                                   "from VORAN_MOVTO where NU_SMARTCARD = :N order by ID"),
                                    {{QStringLiteral("N"), numero}})) {
            resultado.push_back({r[0].asDateTime(), r[1], r[2], r[3].asString(), r[4]});
        }
        return resultado;
    }

    static int logs(const QString& texto)
    {
        return static_cast<int>(
            valor(QStringLiteral("select count(*) from ACS_LOG where DE_LOG = :T"), {{QStringLiteral("T"), texto}})
                .asInt64());
    }
    static int logsCom(const QString& parte)
    {
        return static_cast<int>(valor(QStringLiteral("select count(*) from ACS_LOG where DE_LOG containing :T"),
                                      {{QStringLiteral("T"), parte}})
                                    .asInt64());
    }

    QTemporaryDir m_conf;
    std::optional<TAmbienteServico> ambiente;
    TOpcoesHenry8X opcoes;
    FakeHenry8X controlador;
    std::int64_t codigoEquipamento = 0;
    std::unique_ptr<TEquip_Henry8X> driver;
    std::vector<std::unique_ptr<TEquip_Henry8X>> outros;
    std::optional<FrameHenry8X> relogioInicial;
};

// ---- keys of tickets and validators ---------------------------------------------------------

TEST(Henry8XKeyTest, TicketAndValidatorCodesGiveTheirKeys)
{
    const QDateTime hora(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Caso {
        const char* nome;
        int modelo;
        int tipoLeitor;
        const char* codigo;
        std::optional<QString> chave;
    };
    const Caso casos[] = {
        {"validator takes the code without leading zeros", 7, 1, "000123", QStringLiteral("123")},
        {"entry ticket 00: characters 9 to 20", 1, 2, "00999999000000004242999", QStringLiteral("4242")},
        {"entry ticket 90: characters 9 to 20", 4, 2, "90111111000000000077", QStringLiteral("77")},
        {"entry ticket 88: the whole code", 1, 2, "8800000012", QStringLiteral("8800000012")},
        {"other entry code: event time as yy mm dd ss nn hh", 1, 2, "1234", QStringLiteral("240305090714")},
        {"exit ticket: the whole code", 2, 2, "00999999000000004242", QStringLiteral("999999000000004242")},
        {"Primme decides as an exit", 3, 2, "00999999000000004242", QStringLiteral("999999000000004242")},
        {"card reader: left to the card look-up", 1, 1, "123", std::nullopt},
        {"card reader at an exit", 5, 0, "123", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(h8::chaveSemCartao(c.modelo, c.tipoLeitor, QString::fromLatin1(c.codigo), hora), c.chave);
    }
    for (const char* codigo : {"00999999ABCDEFGHIJKL", "0099", "88X1"}) {
        SCOPED_TRACE(codigo);
        EXPECT_THROW(h8::chaveSemCartao(1, 2, QString::fromLatin1(codigo), hora), h8::MessageError);
    }
}

// ---- link and clock ---------------------------------------------------------------------------

TEST_F(Henry8XDriverTest, ConnectsAndSetsTheClockAgainOnlyAfterItsIntervalWhateverTheTraffic)
{
    opcoes.intervaloRelogio = 1500ms;
    // A camera that never answers makes each entry hold its cycle for the snapshot's time-out.
    TinyHttpServer camera;
    camera.setReply({.silent = true});
    const int notados = logs(QStringLiteral("Acesso liberado com sucesso."));
    const QDateTime antes = agoraNoServidor();
    iniciar({.urlSnapshot = QStringLiteral("http://127.0.0.1:%1/snap.jpg").arg(camera.port())});
    EXPECT_TRUE(relogioInicial->valid);
    static const QRegularExpression forma(QStringLiteral("^01\\+EH\\+00\\+(\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d)"
                                                         "\\]00/00/00\\]00/00/00$"));
    const auto m = forma.match(relogioInicial->text);
    ASSERT_TRUE(m.hasMatch()) << relogioInicial->text.toStdString();
    const QDateTime enviado = QDateTime::fromString(m.captured(1), QStringLiteral("dd/MM/yy HH:mm:ss")).addYears(100);
    EXPECT_LE(std::abs(enviado.secsTo(antes)), 5) << m.captured(1).toStdString();
    EXPECT_GE(logs(QStringLiteral("Equipamento conectado com sucesso.") + kNome + QStringLiteral(" / 127.0.0.1")), 1);

    // Messages that end the driver's waits early must not bring the clock forward.
    for (int i = 0; i < 40; ++i) {
        controlador.sendText(QStringLiteral("02+REON+000+1"));
        std::this_thread::sleep_for(25ms);
    }
    // The messages get no answer, so the next frame is the clock, whether it came while they
    // were sent (on a busy machine) or after them; either way not before its interval.
    const std::vector<FrameHenry8X> chegados = controlador.takeFrames(0ms);
    const auto relogio = chegados.empty() ? controlador.nextFrame(kEspera) : std::optional(chegados.front());
    ASSERT_TRUE(relogio.has_value());
    EXPECT_LE(chegados.size(), 1u);
    EXPECT_TRUE(relogio->text.startsWith(u"01+EH+00+"));
    EXPECT_GE(relogio->received - relogioInicial->received, 1400ms);
    EXPECT_EQ(logs(QStringLiteral("Acesso liberado com sucesso.")), notados + 40);

    // Nor may cycles that last long hold it back: three entries of 800 ms each.
    for (const char* indice : {"71", "72", "73"}) {
        controlador.sendText(requisicao(QString::fromLatin1(indice),
                                        QStringLiteral("00999999") + numeroUnico(8).rightJustified(12, u'0'), 1));
        std::this_thread::sleep_for(100ms);
    }
    // The three answers come first; the clock within a few seconds after them.
    std::optional<FrameHenry8X> proximoRelogio;
    const auto limite = std::chrono::steady_clock::now() + 3 * kEspera;
    while (!proximoRelogio && std::chrono::steady_clock::now() < limite) {
        const auto quadro = controlador.nextFrame(
            std::chrono::ceil<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()));
        if (!quadro) break;
        if (quadro->text.startsWith(u"01+EH+00+")) proximoRelogio = quadro;
    }
    ASSERT_TRUE(proximoRelogio.has_value());
    EXPECT_GE(proximoRelogio->received - relogio->received, 1400ms);
    // Counted by cycles, the three long ones would stand for 300 ms and the clock come
    // after 3.7 s.
    EXPECT_LT(proximoRelogio->received - relogio->received, 3300ms);
}

TEST_F(Henry8XDriverTest, ReadsTheStreamFrameByFrameAndAnswersEachRequest)
{
    iniciar({.modelo = 7, .tipoLeitor = 1});
    const QString a = numeroUnico(61), b = numeroUnico(61), c = numeroUnico(61);
    // Two requests in one write, then one cut in two writes.
    controlador.send(FakeHenry8X::frame(requisicao("11", a, 1)) + FakeHenry8X::frame(requisicao("12", b, 1)));
    const QByteArray terceira = FakeHenry8X::frame(requisicao("13", c, 1));
    controlador.send(terceira.left(7));
    std::this_thread::sleep_for(150ms);
    controlador.send(terceira.mid(7));
    for (const char* indice : {"11", "12", "13"}) {
        SCOPED_TRACE(indice);
        esperarQuadro(controlador.nextFrame(kEspera), negacao(QString::fromLatin1(indice), "SEM ACESSO DE ENTRADA"));
    }
    EXPECT_TRUE(controlador.takeFrames(300ms).empty());
}

TEST_F(Henry8XDriverTest, BrokenRequestsGetTheErrorAnswerAndAReconnection)
{
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QString resposta;
    };
    const Caso casos[] = {
        {"too few fields: answered with the request's index", FakeHenry8X::frame(QStringLiteral("05+REON+000+0]123")),
         negacao(QStringLiteral("05"), QStringLiteral("ERRO ONLINE QUADRIVOSRV"))},
        {"a code that is no number", FakeHenry8X::frame(requisicao(QStringLiteral("06"), QStringLiteral("12AB"), 1)),
         negacao(QStringLiteral("06"), QStringLiteral("ERRO ONLINE QUADRIVOSRV"))},
    };
    iniciar({.modelo = 7, .tipoLeitor = 1});
    const QString erroNoEquipamento = QStringLiteral("Erro no Equipamento ") + kNome + QStringLiteral(" / 127.0.0.1");
    const int erros = logsCom(erroNoEquipamento);
    int conexao = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(controlador.send(c.bytes));
        esperarQuadro(controlador.nextFrame(kEspera), c.resposta);
        EXPECT_TRUE(controlador.waitForClose(conexao, kEspera));
        ASSERT_TRUE(controlador.waitForConnections(++conexao, kEspera));
        // The clock is not due again after a reconnection, and the new link works.
        esperarQuadro(pedir(requisicao(QStringLiteral("09"), numeroUnico(62), 1)),
                      negacao(QStringLiteral("09"), QStringLiteral("SEM ACESSO DE ENTRADA")));
    }
    EXPECT_EQ(logsCom(erroNoEquipamento), erros + 2);
}

// Damaged bytes on the link cost the requests behind them no more than the wait for a frame's
// rest: each is answered, on the same connection, with no error answer for the damage.
TEST_F(Henry8XDriverTest, DamagedFramesAreDroppedAndTheNextRequestIsAnsweredInTime)
{
    opcoes.esperaQuadro = 300ms;
    // The wait, plus the database work of one request on a busy machine.
    constexpr auto kLimite = 300ms + 700ms;
    const QByteArray textoCurto = QByteArray(44, 'x') + QByteArray("\x00\x03", 2);
    struct Caso {
        const char* nome;
        QByteArray dano;
        bool bytePorByte = false;
        bool comEntrada = false;
    };
    const Caso casos[] = {
        {"truncated request", FakeHenry8X::frame(requisicao(QStringLiteral("39"), QStringLiteral("1"), 1)).left(20),
         false, true},
        {"length 255 over a short text", QByteArray("\x02\xFF\x00", 3) + textoCurto, false, false},
        {"length 4000 over a short text", QByteArray("\x02\xA0\x0F", 3) + textoCurto, false, true},
        {"length 65535 over a short text", QByteArray("\x02\xFF\xFF", 3) + textoCurto, false, false},
        {"garbage holding a start byte", QByteArray("garbage\x01\x02\x03", 10), false, true},
        {"a frame with a wrong check byte", QByteArray("\x02\x03\x00" "ABC\x00\x03", 8), false, false},
        {"no damage, the request byte by byte", {}, true, true},
    };
    iniciar({.modelo = 7, .tipoLeitor = 1});
    const QString descartado = QStringLiteral("Pacote descartado do equipamento ") + kNome + QStringLiteral(" / 127.0.0.1");
    int indice = 40;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString numero = numeroUnico(63);
        if (c.comEntrada) novaEstadia(numero, agoraNoServidor().addSecs(-1800), std::nullopt);
        const QString idx = QString::number(indice++);
        const int descartes = logsCom(descartado);

        if (!c.dano.isEmpty()) {
            ASSERT_TRUE(controlador.send(c.dano));
        }
        const QByteArray pedido = FakeHenry8X::frame(requisicao(idx, numero, 1));
        if (c.bytePorByte) {
            for (const char b : pedido) {
                controlador.send(QByteArray(1, b));
                std::this_thread::sleep_for(1ms);
            }
        } else {
            controlador.send(pedido);
        }
        const auto enviado = std::chrono::steady_clock::now();
        const auto resposta = controlador.nextFrame(kEspera);
        esperarQuadro(resposta, c.comEntrada ? liberacao(idx) : negacao(idx, QStringLiteral("SEM ACESSO DE ENTRADA")));
        if (resposta) {
            EXPECT_LT(resposta->received - enviado, kLimite);
        }
        EXPECT_TRUE(controlador.takeFrames(200ms).empty());
        EXPECT_EQ(controlador.connections(), 1);
        if (c.dano.isEmpty()) {
            EXPECT_EQ(logsCom(descartado), descartes);
        } else {
            EXPECT_TRUE(qv::test::waitUntil([&] { return logsCom(descartado) > descartes; }, kEspera));
        }
    }
}

TEST_F(Henry8XDriverTest, PassageNoticesAndOtherCommandsGetNoAnswer)
{
    iniciar({});
    const int notados = logs(QStringLiteral("Acesso liberado com sucesso."));
    controlador.sendText(QStringLiteral("03+REON+000+1]1]2]3"));
    controlador.sendText(QStringLiteral("04+RR+00+1]x"));
    EXPECT_TRUE(controlador.takeFrames(400ms).empty());
    EXPECT_EQ(logs(QStringLiteral("Acesso liberado com sucesso.")), notados + 1);
    EXPECT_EQ(controlador.connections(), 1);
}

// ---- entry ------------------------------------------------------------------------------------

TEST_F(Henry8XDriverTest, TicketEntryIsRegisteredLoggedAndGrantedOnceWithTheRequestsIndex)
{
    iniciar({.modelo = 1, .tipoLeitor = 2});
    const QString chave = numeroUnico(4);
    const QString ticket = QStringLiteral("00999999") + chave.rightJustified(12, u'0');
    const QDateTime hora(QDate(2024, 3, 5), QTime(14, 7, 9));

    esperarQuadro(pedir(requisicao(QStringLiteral("07"), ticket, 1, hora)), liberacao(QStringLiteral("07")));
    const auto registradas = estadias(chave);
    ASSERT_EQ(registradas.size(), 1u);
    EXPECT_EQ(registradas[0].entrada, hora);
    EXPECT_TRUE(registradas[0].saida.isNull());
    EXPECT_EQ(registradas[0].situacao, kAberto);
    EXPECT_TRUE(registradas[0].imagem.isNull());
    EXPECT_EQ(logs(QStringLiteral("Acesso liberado(") + kNome + QStringLiteral("): ") + chave), 1);

    // The same ticket again while its stay is open.
    esperarQuadro(pedir(requisicao(QStringLiteral("08"), ticket, 1, hora)),
                  negacao(QStringLiteral("08"), QStringLiteral("SAIDA PENDENTE")));
    EXPECT_EQ(estadias(chave).size(), 1u);
}

// The server dropped the driver's attachment (a restart under the daemon): the next request
// is answered and the one after it granted, with no restart of the daemon.
TEST_F(Henry8XDriverTest, KilledAttachmentIsAttachedAgainAndTheNextTicketIsGranted)
{
    const QDateTime antes = valor(QStringLiteral("select current_timestamp from RDB$DATABASE")).asDateTime();
    iniciar({.modelo = 1, .tipoLeitor = 2});
    const auto ticket = [](const QString& chave) { return QStringLiteral("00999999") + chave.rightJustified(12, u'0'); };
    esperarQuadro(pedir(requisicao(QStringLiteral("30"), ticket(numeroUnico(4)), 1)), liberacao(QStringLiteral("30")));

    // Every attachment made since the driver started is the driver's.
    executar(QStringLiteral("delete from MON$ATTACHMENTS where MON$TIMESTAMP >= :T "
                            "and MON$ATTACHMENT_ID <> current_connection"),
             {{QStringLiteral("T"), antes}});
    const auto depois = pedir(requisicao(QStringLiteral("31"), ticket(numeroUnico(4)), 1));
    ASSERT_TRUE(depois.has_value()) << "the request after the kill got no answer";
    EXPECT_TRUE(depois->text.startsWith(u"31+REON+00+")) << depois->text.toStdString();

    const QString chave = numeroUnico(4);
    esperarQuadro(pedir(requisicao(QStringLiteral("32"), ticket(chave), 1)), liberacao(QStringLiteral("32")));
    EXPECT_EQ(estadias(chave).size(), 1u);
}

// The database server stops answering without closing the links (a pulled cable): each
// controller's request is denied with the database-down text while the server is silent,
// instead of waiting for it, and grants resume by themselves once it answers again.
TEST_F(Henry8XDriverTest, SilentDatabaseServerGetsDatabaseDownDenialsAndGrantsResumeAfterwards)
{
    constexpr auto kSilencio = 20s;
    qv::test::ProxyTcp proxy;
    escreverDatabaseIni(proxy.alvo(banco().alvo()));
    opcoes.pausaBancoFora = 200ms;
    FakeHenry8X controlador2;
    std::unique_ptr<TEquip_Henry8X> driver2;
    iniciar({.modelo = 1, .tipoLeitor = 2});
    iniciar({.modelo = 1, .tipoLeitor = 2}, driver2, controlador2, kNome + QStringLiteral(" 2"));
    FakeHenry8X* const portoes[] = {&controlador, &controlador2};
    const auto ticket = [](const QString& chave) { return QStringLiteral("00999999") + chave.rightJustified(12, u'0'); };
    int indice = 40;
    std::vector<QString> concedidas;
    const auto concederTodos = [&] {
        for (FakeHenry8X* p : portoes) {
            const QString chave = numeroUnico(4);
            const QString i = QString::number(++indice);
            ASSERT_TRUE(p->sendText(requisicao(i, ticket(chave), 1)));
            esperarQuadro(p->nextFrame(kEspera + qv::fb::kConnectTimeout), liberacao(i));
            concedidas.push_back(chave);
        }
    };
    concederTodos();

    proxy.silenciar();
    const auto inicio = std::chrono::steady_clock::now();
    std::vector<QString> negadas;
    std::vector<QString> indices;
    for (FakeHenry8X* p : portoes) {
        negadas.push_back(numeroUnico(4));
        indices.push_back(QString::number(++indice));
        ASSERT_TRUE(p->sendText(requisicao(indices.back(), ticket(negadas.back()), 1)));
    }
    for (std::size_t i = 0; i < std::size(portoes); ++i) {
        const auto resta = std::chrono::ceil<std::chrono::milliseconds>(inicio + kSilencio - std::chrono::steady_clock::now());
        esperarQuadro(portoes[i]->nextFrame(std::max(resta, 0ms)), negacao(indices[i], QStringLiteral("DB DESCONECTADO")));
    }
    std::this_thread::sleep_until(inicio + kSilencio);
    proxy.retomar();

    concederTodos();
    for (const QString& chave : concedidas) EXPECT_EQ(estadias(chave).size(), 1u) << chave.toStdString();
    for (const QString& chave : negadas) EXPECT_TRUE(estadias(chave).empty()) << chave.toStdString();
}

TEST_F(Henry8XDriverTest, UnknownCardIsDeniedOnceAndRegistersNothing)
{
    iniciar({.modelo = 1, .tipoLeitor = 1});
    const QString numero = numeroUnico(55);
    esperarQuadro(pedir(requisicao(QStringLiteral("21"), QStringLiteral("000") + numero, 1)),
                  negacao(QStringLiteral("21"), QStringLiteral("Cartao invalido")));
    EXPECT_TRUE(controlador.takeFrames(300ms).empty());
    EXPECT_TRUE(estadias(numero).empty());
    EXPECT_EQ(logs(QStringLiteral("Cartão invalido: ") + numero), 1);
}

TEST_F(Henry8XDriverTest, EntrySnapshotIsStoredOnlyWhenTheCameraAnswersWithAPicture)
{
    TinyHttpServer camera;
    const int semImagem = logsCom(QStringLiteral("Imagem não obtida(") + kNome);
    const QString url = QStringLiteral("http://admin:s3gredo@127.0.0.1:%1/image.jpg?pwd=outro").arg(camera.port());
    iniciar({.modelo = 1, .tipoLeitor = 2, .urlSnapshot = url});
    struct Caso {
        const char* nome;
        TinyHttpServer::Reply resposta;
        bool guardada;
    };
    const Caso casos[] = {
        {"a picture", {}, true},
        {"not found", {.status = "404 Not Found", .type = "text/html", .body = "<html>404</html>"}, false},
        {"an error page with status 200", {.type = "text/html", .body = "<html>login</html>"}, false},
        {"no answer in time", {.silent = true}, false},
    };
    int indice = 30;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        camera.setReply(c.resposta);
        const QString chave = numeroUnico(5);
        const QString texto = QString::number(++indice);
        // The gate opens whatever the camera does, and not later than its time-out.
        const auto quadro = pedir(requisicao(texto, QStringLiteral("00999999") + chave.rightJustified(12, u'0'), 1));
        esperarQuadro(quadro, liberacao(texto));
        const auto registradas = estadias(chave);
        ASSERT_EQ(registradas.size(), 1u);
        if (c.guardada) {
            EXPECT_EQ(registradas[0].imagem.asBytes(), c.resposta.body);
        } else {
            EXPECT_TRUE(registradas[0].imagem.isNull());
        }
    }
    EXPECT_EQ(camera.requests(), 4);
    EXPECT_EQ(logsCom(QStringLiteral("s3gredo")) + logsCom(QStringLiteral("outro")), 0);
    EXPECT_FALSE(textoDoLog().contains(QStringLiteral("s3gredo")));
    EXPECT_EQ(logsCom(QStringLiteral("Imagem não obtida(") + kNome), semImagem + 3);
}

// ---- exit and validator -----------------------------------------------------------------------

TEST_F(Henry8XDriverTest, ExitOpensWithinTheReleaseToleranceAndClosesTheStay)
{
    iniciar({.modelo = 2, .tipoLeitor = 1});
    struct Caso {
        const char* nome;
        int minutosDesdeLiberacao;
        bool tabelaExiste;
        QString resposta;  // empty: the grant
    };
    const Caso casos[] = {
        {"released 4 minutes ago", 4, true, {}},
        {"released 6 minutes ago", 6, true, QStringLiteral("Valide o cartão")},
        {"released, but its stay cannot be closed", 2, false, QStringLiteral("SEM ENTRADA")},
    };
    int indice = 40;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString numero = numeroUnico(66);
        novoCartao(numero);
        const QDateTime agora = agoraNoServidor();
        const QString estadia = novaEstadia(numero, agora.addSecs(-3600), agora.addSecs(-60 * c.minutosDesdeLiberacao));
        if (!c.tabelaExiste) {
            executar(QStringLiteral("update VORAN_MOVTO set FK_CATEGORIA = null where HANDLE25 = :H"),
                     {{QStringLiteral("H"), estadia}});
        }
        const QString texto = QString::number(++indice);
        const auto quadro = pedir(requisicao(texto, numero, 1));
        esperarQuadro(quadro, c.resposta.isEmpty() ? liberacao(texto) : negacao(texto, c.resposta));
        const auto registradas = estadias(numero);
        ASSERT_EQ(registradas.size(), 1u);
        EXPECT_EQ(registradas[0].saida.isNull(), !c.resposta.isEmpty());
        EXPECT_EQ(registradas[0].situacao, c.resposta.isEmpty() ? kFechado : kAberto);
    }
    // The deny travels in Latin-1: "ã" is the single byte 0xE3.
    EXPECT_TRUE(FakeHenry8X::frame(QStringLiteral("Valide o cartão")).contains('\xE3'));
}

TEST_F(Henry8XDriverTest, ValidatorReleasesAnOpenStayForTenMinutes)
{
    iniciar({.modelo = 7, .tipoLeitor = 1});
    const QString comEntrada = numeroUnico(71);
    novaEstadia(comEntrada, agoraNoServidor().addSecs(-1800), std::nullopt);
    const QDateTime antes = agoraNoServidor();
    esperarQuadro(pedir(requisicao(QStringLiteral("51"), comEntrada, 1)), liberacao(QStringLiteral("51")));
    const auto registradas = estadias(comEntrada);
    ASSERT_EQ(registradas.size(), 1u);
    ASSERT_FALSE(registradas[0].liberado.isNull());
    EXPECT_LE(std::abs(registradas[0].liberado.asDateTime().secsTo(antes.addSecs(600))), 5);
    EXPECT_TRUE(registradas[0].saida.isNull());

    const QString semEntrada = numeroUnico(71);
    esperarQuadro(pedir(requisicao(QStringLiteral("52"), semEntrada, 1)),
                  negacao(QStringLiteral("52"), QStringLiteral("SEM ACESSO DE ENTRADA")));
    EXPECT_TRUE(estadias(semEntrada).empty());
}

// ---- decisions over a failing database link --------------------------------------------------

// Entry and exit totems ask one passage after another while every connection between the
// drivers and the server is cut again and again, some with the commit's answer lost: each
// grant a controller received stands for a passage the database holds.
TEST_F(Henry8XDriverTest, EveryGrantStandsForACommittedPassageWhileTheDatabaseLinksAreCut)
{
    qv::test::ProxyTcp proxy(portaDoServidor());
    escreverDatabaseIni(proxy.alvo(banco().alvo()));
    opcoes.pausaBancoFora = 100ms;
    constexpr int kPorSentido = 4;
    constexpr int kMaximoPedidos = 60;
    constexpr int kCortes = 12;

    struct Controlador {
        bool entrada = true;
        std::vector<QString> chaves;
        std::vector<std::optional<QString>> respostas;  // the answer's text, when one came
        FakeHenry8X fake;
    };
    std::vector<std::unique_ptr<Controlador>> controladores;
    const QDateTime agora = agoraNoServidor();
    // The exits' stays, released a minute ago (an exit is granted and closes its stay), in
    // one transaction.
    qv::fb::Transaction semeadura(*db().getDatabase());
    qv::fb::Statement estadia(
        semeadura, QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, DH_LIBERADO, "
                                  "FK_SITUACAO, FL_STATUS, FK_EMPRESA, FK_CATEGORIA) "
                                  "values ('i' || lpad(cast(:NUM as varchar(24)), 24, '0'), gen_id(GEN_VORAN_MOVTO_ID, 1), "
                                  "'SEMPLACA', :NUM, :ENTRADA, :LIBERADO, :SIT, 0, :SIT, :CAT)"));
    for (int n = 0; n < 2 * kPorSentido; ++n) {
        auto c = std::make_unique<Controlador>();
        c->entrada = n < kPorSentido;
        for (int i = 0; i < kMaximoPedidos; ++i) {
            c->chaves.push_back(numeroUnico(c->entrada ? 4 : 77));
            if (c->entrada) continue;
            estadia.setParams({{QStringLiteral("NUM"), c->chaves.back()},
                               {QStringLiteral("ENTRADA"), agora.addSecs(-3600)},
                               {QStringLiteral("LIBERADO"), agora.addSecs(-60)},
                               {QStringLiteral("SIT"), kAberto},
                               {QStringLiteral("CAT"), qv::voran::kTabelaPrecoPadrao}});
            estadia.execute();
        }
        c->respostas.resize(kMaximoPedidos);
        outros.push_back(novoDriver({.modelo = c->entrada ? 1 : 2, .tipoLeitor = 2}, c->fake,
                                    QStringLiteral("Totem %1").arg(n)));
        controladores.push_back(std::move(c));
    }
    semeadura.commit();
    for (const auto& c : controladores) ASSERT_TRUE(c->fake.waitForConnections(1, kEspera));

    std::atomic<bool> parar{false};
    const auto pedirAteParar = [&](Controlador& c) {
        for (int i = 0; i < kMaximoPedidos && !parar; ++i) {
            const QString indice = QString::number(10 + i);
            const QString codigo =
                c.entrada ? QStringLiteral("00999999") + c.chaves[i].rightJustified(12, u'0') : c.chaves[i];
            // After a failure the driver drops the link and connects again.
            bool enviado = false;
            for (const auto limite = std::chrono::steady_clock::now() + kEspera;
                 !enviado && std::chrono::steady_clock::now() < limite;) {
                enviado = c.fake.sendText(requisicao(indice, codigo, 1));
                if (!enviado) std::this_thread::sleep_for(20ms);
            }
            // The answer with this request's index; the frames of earlier requests are passed over.
            for (const auto limite = std::chrono::steady_clock::now() + 2s;
                 enviado && std::chrono::steady_clock::now() < limite;) {
                const auto quadro = c.fake.nextFrame(100ms);
                if (quadro && quadro->text.startsWith(indice + QStringLiteral("+REON+"))) {
                    c.respostas[i] = quadro->text;
                    break;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (auto& c : controladores) threads.emplace_back(pedirAteParar, std::ref(*c));
    for (int corte = 0; corte < kCortes; ++corte) {
        std::this_thread::sleep_for(250ms);
        corte % 2 == 0 ? proxy.cortarTudo() : proxy.cortar();
    }
    std::this_thread::sleep_for(500ms);
    parar = true;
    for (std::thread& t : threads) t.join();

    int concedidas = 0;
    int falhas = 0;
    for (const auto& c : controladores) {
        for (int i = 0; i < kMaximoPedidos; ++i) {
            if (!c->respostas[i]) continue;
            const QString indice = QString::number(10 + i);
            if (c->respostas[i]->contains(QString(h8::kOnlineErrorText))) ++falhas;
            if (*c->respostas[i] != liberacao(indice)) continue;
            ++concedidas;
            SCOPED_TRACE((c->entrada ? "entry " : "exit ") + c->chaves[i].toStdString());
            const auto registradas = estadias(c->chaves[i]);
            ASSERT_EQ(registradas.size(), 1u) << "a granted entry without its movement";
            EXPECT_EQ(registradas[0].saida.isNull(), c->entrada) << "a granted exit whose stay is still open";
        }
    }
    EXPECT_GT(concedidas, 0);
    std::printf("[          ] %d grants checked, %d requests failed under the cuts\n", concedidas, falhas);
    outros.clear();
}

// The database goes silent with requests in hand. Once it answers again, the requests whose
// controllers stopped waiting are dropped undecided, and the stay stays open; the driver's
// next try is decided as usual.
TEST_F(Henry8XDriverTest, RequestsGivenUpWhileTheDatabaseWasSilentAreDroppedUndecided)
{
    qv::test::ProxyTcp proxy(portaDoServidor());
    escreverDatabaseIni(proxy.alvo(banco().alvo()));
    opcoes.janelaResposta = 1500ms;
    iniciar({.modelo = 2, .tipoLeitor = 2});
    const QDateTime agora = agoraNoServidor();
    const QString antes = numeroUnico(78);
    novaEstadia(antes, agora.addSecs(-3600), agora.addSecs(-60));
    const QString chave = numeroUnico(78);
    novaEstadia(chave, agora.addSecs(-3600), agora.addSecs(-60));
    esperarQuadro(pedir(requisicao(QStringLiteral("60"), antes, 1)), liberacao(QStringLiteral("60")));

    proxy.silenciar();
    ASSERT_TRUE(controlador.sendText(requisicao(QStringLiteral("61"), chave, 1)));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(controlador.sendText(requisicao(QStringLiteral("62"), chave, 1)));
    // Past the controllers' wait.
    std::this_thread::sleep_for(opcoes.janelaResposta + 1s);
    proxy.retomar();

    for (const FrameHenry8X& quadro : controlador.takeFrames(1500ms))
        EXPECT_FALSE(quadro.text.contains(u"L I B E R A D O")) << quadro.text.toStdString();
    auto registradas = estadias(chave);
    ASSERT_EQ(registradas.size(), 1u);
    EXPECT_TRUE(registradas[0].saida.isNull()) << "a request no one waited for closed the stay";
    EXPECT_TRUE(qv::test::waitUntil([&] { return textoDoLog().count(QStringLiteral("descartada sem decis")) == 2; }, kEspera))
        << textoDoLog().toStdString();

    esperarQuadro(pedir(requisicao(QStringLiteral("63"), chave, 1)), liberacao(QStringLiteral("63")));
    registradas = estadias(chave);
    ASSERT_EQ(registradas.size(), 1u);
    EXPECT_FALSE(registradas[0].saida.isNull());
}

// The desk settles a stay while its exit totem reads it: the driver's closing waits for the
// desk's row and meets the desk's commit. The passage is refused as for a stay no longer open,
// on the same link, and the stay keeps the desk's one closing.
TEST_F(Henry8XDriverTest, AnExitRacingTheDeskForItsStayIsRefusedOnTheSameLink)
{
    iniciar({.modelo = 2, .tipoLeitor = 2});
    const QDateTime agora = agoraNoServidor();
    const QString chave = numeroUnico(79);
    const QString estadia = novaEstadia(chave, agora.addSecs(-3600), agora.addSecs(-60));
    const QDateTime saidaDaMesa = agora.addSecs(-10);
    {
        qv::fb::Transaction mesa(*db().getDatabase(), qv::fb::TransactionOptions::readCommittedWait(10));
        qv::fb::Statement fechamento(
            mesa, QStringLiteral("update VORAN_MOVTO set DH_SAIDA = :S, FK_SITUACAO = :F where HANDLE25 = :H"));
        fechamento.setParams({{QStringLiteral("S"), saidaDaMesa},
                              {QStringLiteral("F"), kFechado},
                              {QStringLiteral("H"), estadia}});
        ASSERT_EQ(fechamento.execute(), 1);
        ASSERT_TRUE(controlador.sendText(requisicao(QStringLiteral("71"), chave, 1)));
        ASSERT_TRUE(qv::test::waitUntil(
            [] {
                return valor(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE = 1 "
                                            "and MON$ATTACHMENT_ID <> current_connection "
                                            "and MON$SQL_TEXT containing 'update VORAN_MOVTO set DH_SAIDA'"))
                           .asInt64()
                       > 0;
            },
            kEspera))
            << "the driver's closing did not wait for the desk's row";
        mesa.commit();
    }
    esperarQuadro(controlador.nextFrame(kEspera), negacao(QStringLiteral("71"), QStringLiteral("SEM ENTRADA")));
    const auto registradas = estadias(chave);
    ASSERT_EQ(registradas.size(), 1u);
    EXPECT_EQ(registradas[0].saida.asDateTime(), saidaDaMesa);

    const auto seguinte = pedir(requisicao(QStringLiteral("72"), numeroUnico(79), 1));
    ASSERT_TRUE(seguinte.has_value()) << "the next request went unanswered";
    EXPECT_EQ(seguinte->connection, 1);
    EXPECT_EQ(controlador.connections(), 1);
    EXPECT_EQ(logsCom(QStringLiteral("update conflicts")), 0);
    EXPECT_FALSE(textoDoLog().contains(QStringLiteral("update conflicts")));
}

// ---- card list ---------------------------------------------------------------------------------

TEST_F(Henry8XDriverTest, OnOffModePushesTheNewCardsAnswersNoRequestAndStoresTheSynchronisation)
{
    const qv::test::CartaoSemeado cartao = novoCartaoCredenciado({qv::test::Pessoa{}});
    novoContratoEstacionamento(cartao.contratos[0], cartao.credenciados[0]);
    codigoEquipamento = novoEquipamento();
    const QDateTime antes = agoraNoServidor();
    iniciar({.modo = 2});

    const QString esperado = QStringLiteral("01+ECAR+00+1+A[%1[%2[01/01/2000 00:00:01[31/12/2020 23:59:59"
                                            "[1[1[0[[[[BM[2[1[1[0[[0")
                                 .arg(cartao.credenciados[0])
                                 .arg(cartao.numero);
    std::optional<FrameHenry8X> doCartao;
    while (const auto quadro = controlador.nextFrame(kEspera)) {
        if (quadro->text.contains(u'[' + cartao.numero + u'[')) {
            doCartao = quadro;
            break;
        }
    }
    esperarQuadro(doCartao, esperado);
    ASSERT_TRUE(qv::test::waitUntil(
        [&] {
            return !valor(QStringLiteral("select DH_ULTIMA_SINC from ACS_EQUIPAMENTO where ID = :ID"),
                          {{QStringLiteral("ID"), codigoEquipamento}})
                        .isNull();
        },
        kEspera));
    const QDateTime sincronizado = valor(QStringLiteral("select DH_ULTIMA_SINC from ACS_EQUIPAMENTO where ID = :ID"),
                                         {{QStringLiteral("ID"), codigoEquipamento}})
                                       .asDateTime();
    EXPECT_LE(std::abs(sincronizado.secsTo(antes)), 5);

    controlador.takeFrames(0ms);
    controlador.sendText(requisicao(QStringLiteral("61"), cartao.numero, 2));
    EXPECT_TRUE(controlador.takeFrames(400ms).empty());
}

// ---- command port -----------------------------------------------------------------------------

TEST_F(Henry8XDriverTest, ReleaseOnTheCommandPortReachesTheControllerAsTheGrant)
{
    iniciar({.portaServico = 1});
    ASSERT_TRUE(qv::test::waitUntil(
        [&] { return logs(QStringLiteral("Servidor do equipamento ") + kNome + QStringLiteral(" iniciado.")) > 0; }, kEspera));
    const quint16 porta = driver->PortaServicoAberta();
    ASSERT_NE(porta, 0);
    QTcpSocket terminal;
    terminal.connectToHost(QHostAddress::LocalHost, porta);
    ASSERT_TRUE(terminal.waitForConnected(3000));
    terminal.write("ACS-LIBERAR");
    ASSERT_TRUE(terminal.waitForBytesWritten(1000));
    esperarQuadro(controlador.nextFrame(kEspera), liberacao(QStringLiteral("01")));

    // The clock asked for on the port is not due yet: nothing goes out.
    terminal.write("ACS-ATU-DATAHORA");
    ASSERT_TRUE(terminal.waitForBytesWritten(1000));
    EXPECT_TRUE(controlador.takeFrames(500ms).empty());
}

}  // namespace
