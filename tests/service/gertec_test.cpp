// The Gertec G2 driver end to end on loopback: fake terminals connect to the driver's
// listener and read its answers byte for byte, against a database with the whole schema.
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "service/un_AtualizaEquipamento.h"
#include "service/un_QVPEquip_GertecBuscaPrecoG2.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/fake_access_tables.h"
#include "tests/support/fake_gertec.h"
#include "tests/support/schema_model.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Params = std::vector<std::pair<QString, qv::fb::Value>>;

const QByteArray kSaudacao = "#ok#alwayslive";
const QByteArray kPrimeiraResposta = "#LIBERADO|0";

// A Gertec set for the lane's NU_ACAO and the terminal's address, without a command port.
QString paramsText(int acao, const QString& address = {})
{
    QString text = QStringLiteral("nm_param\tvl_param\r\nNU_ACAO\t%1\r\nNU_PORTASERVICO\t0\r\n").arg(acao);
    if (!address.isEmpty()) text += QStringLiteral("NU_IPEQUIPAMENTO\t%1\r\n").arg(address);
    return text;
}

// Threads of this process whose name is `name` (Qt names the OS thread after the QThread).
int threadsNamed(const QString& name)
{
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && QString::fromLatin1(comm.readAll()).trimmed() == name) ++count;
    }
    return count;
}

class GertecTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qv::test::ensureCoreApplication(); }

    void SetUp() override
    {
        savedPath = qgetenv("PATH");
        funcoes = std::make_unique<TFuncoes>(qv::AppIdentity{"RQ57", "Quadrivo", installation.binFolder()});
        config.hostsPermitidos = qv::net::HostAllowList::parse("127.0.0.1");
        ambiente = std::make_unique<TAmbienteServico>(
            TAmbienteServico{*funcoes, installation.confFolder(), "RQ57", "Quadrivo", config});
        const auto credentials = qv::test::Credentials::fromEnvironment();
        database = std::make_unique<qv::test::BancoComSchema>();
        installation.writeDatabaseIni(database->alvo(), credentials);
        banco = std::make_unique<TBancoEquipamento>(*ambiente);
        ASSERT_TRUE(banco->conectar());
        // The casual car table is the administrator's choice; the schema seeds none.
        execute(QStringLiteral("update or insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25, "
                               "FL_STATUS) values (:H, 'PK_TABELAPRECOROTATIVO', :T, 0) matching (NM_PARAMETROSIS)"),
                {{QStringLiteral("H"), banco->db().getGenerator(QStringLiteral("PARAMETROSIS"))},
                 {QStringLiteral("T"), qv::voran::kTabelaPrecoPadrao}});
    }

    void TearDown() override
    {
        drivers.clear();
        banco.reset();
        database.reset();
        qputenv("PATH", savedPath);
    }

    // A Gertec G2 equipment started on `port` with the lane's NU_ACAO and, when given, the
    // terminal's address; answers once its listener is open or shared.
    TQVPEquip_GertecBuscaPrecoG2& start(const QString& name, quint16 port, int acao, const QString& address = {})
    {
        auto driver = std::make_unique<TQVPEquip_GertecBuscaPrecoG2>(*ambiente, port);
        driver->setNomeEquipamento(name);
        driver->carregarParams(paramsText(acao, address));
        driver->setIniciar(true);
        drivers.push_back(std::move(driver));
        EXPECT_TRUE(qv::test::waitUntil([&] { return accessLogLike("Leitora Gertec do equipamento " + name) > 0; }, 5s));
        return *drivers.back();
    }

    // A terminal connected to `port` that has read its greeting.
    std::unique_ptr<qv::test::FakeGertec> terminal(quint16 port, const QString& source = QStringLiteral("127.0.0.1"))
    {
        auto fake = std::make_unique<qv::test::FakeGertec>(port, source);
        EXPECT_TRUE(fake->expect(kSaudacao)) << fake->pending().toStdString();
        return fake;
    }

    qv::fb::Database& db() { return database->database(); }
    int accessLogLike(const QString& part) { return qv::test::countAccessLogLike(db(), part); }

    std::vector<qv::fb::Row> rows(const QString& sql, const Params& params = {})
    {
        qv::fb::Transaction transaction(db());
        qv::fb::Statement statement(transaction, sql);
        for (const auto& [name, value] : params) statement.setParam(name, value);
        statement.open();
        auto result = statement.fetchAll();
        transaction.commit();
        return result;
    }

    void execute(qv::fb::Transaction& transaction, const QString& sql, const Params& params = {})
    {
        qv::fb::Statement statement(transaction, sql);
        for (const auto& [name, value] : params) statement.setParam(name, value);
        statement.execute();
    }

    void execute(const QString& sql, const Params& params = {})
    {
        qv::fb::Transaction transaction(db());
        execute(transaction, sql, params);
        transaction.commit();
    }

    void addCard(const QString& number, int situation = 1)
    {
        execute(QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, GEN_SITUACAO_ID) "
                               "values (gen_id(GEN_ACS_SMARTCARD_ID, 1), :NUM, :SIT)"),
                {{QStringLiteral("NUM"), number}, {QStringLiteral("SIT"), situation}});
    }

    // Price tables of the card's open movements.
    QStringList openMovements(const QString& number)
    {
        QStringList tables;
        for (const auto& row : rows(QStringLiteral("select FK_CATEGORIA from VORAN_MOVTO where NU_SMARTCARD = :NUM "
                                                   "and DH_SAIDA is null and DH_ENTRADA is not null"),
                                    {{QStringLiteral("NUM"), number}})) {
            tables << row.front().asString().trimmed();
        }
        return tables;
    }
    int movementCount() { return rows(QStringLiteral("select count(*) from VORAN_MOVTO")).front().front().asInteger(); }

    qv::test::TestInstallation installation;
    std::unique_ptr<qv::test::BancoComSchema> database;
    QByteArray savedPath;
    std::unique_ptr<TFuncoes> funcoes;
    TConfigPortaServico config;
    std::unique_ptr<TAmbienteServico> ambiente;
    std::unique_ptr<TBancoEquipamento> banco;
    std::vector<std::unique_ptr<TQVPEquip_GertecBuscaPrecoG2>> drivers;
};

TEST_F(GertecTest, EntryLaneRegistersActiveCardsOnceWithTheTableOfTheirVehicle)
{
    const TParametros parametros(banco->db(), *funcoes);
    const QString moto = parametros.getParamTabelaPrecoRotativoMoto();
    const QString caminhonete = parametros.getParamTabelaPrecoRotativoCaminhonete();
    const QString carro = parametros.getParamTabelaPrecoRotativo();
    ASSERT_FALSE(moto.isEmpty());
    ASSERT_NE(moto, carro);
    ASSERT_NE(caminhonete, carro);
    for (const char* card : {"5550001", "6660001", "1230001", "1110001", "1110002", "2220001"}) addCard(card);
    addCard("4440001", 2);

    const quint16 port = start("Entrada G2", 0, tacEntrada).portaEscutada();
    auto fake = terminal(port);
    EXPECT_TRUE(qv::test::waitUntil([&] { return qv::test::countAccessLog(db(), "Leitora conectada:") == 1; }, 3s));

    const QByteArray liberado = kPrimeiraResposta + "#L I B E R A D O|0";
    struct Case {
        const char* name;
        QByteArray sent;
        QByteArray answer;
        const char* card;     // whose open movements are checked afterwards
        QString table;        // the price table of its one open movement; empty: none
    };
    const Case cases[] = {
        {"motorcycle code", "#5550001", liberado, "5550001", moto},
        {"pick-up code", "#6660001", liberado, "6660001", caminhonete},
        {"car code", "#1230001", liberado, "1230001", carro},
        {"the same card before its exit", "#5550001", kPrimeiraResposta + "#SEM SAIDA|0", "5550001", moto},
        {"unknown card", "#9990001", kPrimeiraResposta + "#CARTAO INVALIDO|0", "9990001", {}},
        {"inactive card", "#4440001", kPrimeiraResposta + "#CARTAO INVALIDO|0", "4440001", {}},
        {"two codes in one read", "#1110001#1110002", liberado + liberado, "1110002", carro},
        {"blanks and line end around the text", "  #2220001\r\n", liberado, "2220001", carro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->send(c.sent);
        EXPECT_TRUE(fake->expect(c.answer)) << fake->pending().toStdString();
        const QStringList open = openMovements(c.card);
        EXPECT_EQ(open, c.table.isEmpty() ? QStringList() : QStringList{c.table});
    }
    EXPECT_EQ(openMovements("1110001"), QStringList{carro});
    EXPECT_EQ(movementCount(), 6);
    EXPECT_EQ(qv::test::countAccessLog(db(), "Recebendo dados: #1110001#1110002"), 1);
    EXPECT_TRUE(installation.logText().contains("Processando: 6660001"));
}

TEST_F(GertecTest, TextsThatCarryNoCardCodeGetNoAnswer)
{
    addCard("3330001");
    const quint16 port = start("Entrada G2", 0, tacEntrada).portaEscutada();
    auto fake = terminal(port);

    const QByteArray longText = "#" + QByteArray(200, 'A');
    struct Case {
        const char* name;
        QByteArray sent;
    };
    const Case cases[] = {
        {"blank", "  \r\n"},
        {"no leading #", "3330001"},
        {"letters after #", "#ABC123"},
        {"# alone", "#"},
        {"code after other text", "x#3330001"},
        {"long text", longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->send(c.sent);
        // Each text is taken alone before the next is sent: on a busy machine two sends
        // could otherwise fall within one pause and be read as one text.
        const QString recebido = QStringLiteral("Recebendo dados: ") +
                                 qv::gertec::textoRecebidoLog(QString::fromLatin1(c.sent).trimmed());
        EXPECT_TRUE(qv::test::waitUntil([&] { return qv::test::countAccessLog(db(), recebido) == 1; }, 10s));
        EXPECT_EQ(fake->drain(200ms), QByteArray());
    }
    EXPECT_EQ(movementCount(), 0);
    // The long text is logged cut, not whole.
    EXPECT_EQ(qv::test::countAccessLog(db(), "Recebendo dados: #" + QString(119, 'A') + "... (201 caracteres)"), 1);

    // The terminal's connection stays and serves the next card.
    fake->send("#3330001");
    EXPECT_TRUE(fake->expect(kPrimeiraResposta + "#L I B E R A D O|0")) << fake->pending().toStdString();
}

TEST_F(GertecTest, ACodeCutAcrossReadsIsOneCode)
{
    addCard("5550042");
    const quint16 port = start("Entrada G2", 0, tacEntrada).portaEscutada();
    auto fake = terminal(port);

    fake->send("#555");
    std::this_thread::sleep_for(10ms);  // two TCP segments, as a slow network delivers them
    fake->send("0042");
    EXPECT_TRUE(fake->expect(kPrimeiraResposta + "#L I B E R A D O|0")) << fake->pending().toStdString();
    EXPECT_EQ(fake->drain(400ms), QByteArray());
    EXPECT_EQ(openMovements("5550042").size(), 1);
    EXPECT_EQ(movementCount(), 1);
}

TEST_F(GertecTest, TerminalsAreServedWithinTheListenersLimits)
{
    config.maxConexoesLeitoras = 1;
    config.limites.maxCommandBytes = 64;
    config.limites.idleTimeout = 600ms;
    ambiente->portaServico = config;
    const quint16 port = start("Entrada G2", 0, tacEntrada).portaEscutada();

    auto first = terminal(port);
    {
        SCOPED_TRACE("connection above the cap");
        qv::test::FakeGertec second(port);
        EXPECT_TRUE(second.closedByPeer());
        EXPECT_TRUE(qv::test::waitUntil([&] { return installation.logText().contains("limite de conexões"); }, 2s));
    }
    {
        SCOPED_TRACE("idle connection");
        EXPECT_TRUE(first->closedByPeer(3s));
    }
    {
        SCOPED_TRACE("text longer than allowed");
        auto client = terminal(port);
        client->send("#" + QByteArray(100, '1'));
        EXPECT_TRUE(client->closedByPeer());
        EXPECT_EQ(movementCount(), 0);
    }
}

// A site with more lanes than a command port takes connections: every terminal is greeted
// at once and served, while the command ports keep their own limit.
TEST_F(GertecTest, TwentyTerminalsConnectedTogetherAreEachGreetedAndServed)
{
    constexpr int kTerminais = 20;
    config.limites.maxConnections = 8;
    ambiente->portaServico = config;
    const quint16 port = start("Entrada G2", 0, tacEntrada).portaEscutada();
    std::vector<QByteArray> cards;
    for (int i = 0; i < kTerminais; ++i) {
        cards.push_back(QByteArray::number(1230100 + i));
        addCard(QString::fromLatin1(cards.back()));
    }

    std::vector<std::unique_ptr<qv::test::FakeGertec>> fakes;
    for (int i = 0; i < kTerminais; ++i) fakes.push_back(std::make_unique<qv::test::FakeGertec>(port));
    for (int i = 0; i < kTerminais; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(fakes[i]->expect(kSaudacao, 3s)) << fakes[i]->pending().toStdString();
    }
    for (int i = 0; i < kTerminais; ++i) fakes[i]->send("#" + cards[i]);
    for (int i = 0; i < kTerminais; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(fakes[i]->expect(kPrimeiraResposta + "#L I B E R A D O|0", 10s)) << fakes[i]->pending().toStdString();
        EXPECT_EQ(openMovements(QString::fromLatin1(cards[i])).size(), 1);
    }
    EXPECT_EQ(movementCount(), kTerminais);
    EXPECT_TRUE(
        qv::test::waitUntil([&] { return qv::test::countAccessLog(db(), "Leitora conectada:") == kTerminais; }, 3s));
    EXPECT_FALSE(installation.logText().contains("limite de conexões"));
}

TEST_F(GertecTest, LanesOtherThanEntryAnswerWithoutRegistering)
{
    addCard("5550009");
    struct Case {
        const char* name;
        int acao;
        QByteArray answer;
    };
    const Case cases[] = {
        {"exit lane", tacSaida, "#NAO IMPLEMENTADO|0"},
        {"lane with no action", tacNenhuma, "#DEFINA ACAO DO EQUIPAMENTO|0"},
        {"action out of range", 65538, "#DEFINA ACAO DO EQUIPAMENTO|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 port = start(c.name, 0, c.acao).portaEscutada();
        auto fake = terminal(port);
        fake->send("#5550009");
        EXPECT_TRUE(fake->expect(kPrimeiraResposta + c.answer)) << fake->pending().toStdString();
        fake.reset();
        drivers.clear();
    }
    EXPECT_EQ(movementCount(), 0);
}

TEST_F(GertecTest, ServesOnlyAllowedTerminalsAndASecondEquipmentSharesThePort)
{
    addCard("1230002");
    const quint16 port = start("Entrada G2", 0, tacEntrada).portaEscutada();

    {
        SCOPED_TRACE("peer outside the allowed list");
        qv::test::FakeGertec stranger(port, "127.0.0.2");
        EXPECT_TRUE(stranger.closedByPeer());
        EXPECT_EQ(stranger.pending(), QByteArray());
        EXPECT_TRUE(qv::test::waitUntil([&] { return installation.logText().contains("127.0.0.2"); }, 2s));
    }

    // A second equipment naming its terminal's address joins the listener and serves it.
    start("Catraca G2", port, tacNenhuma, "127.0.0.2");
    EXPECT_EQ(qv::test::countAccessLog(
                  db(), QStringLiteral("Leitora Gertec do equipamento Catraca G2: porta %1 compartilhada com o "
                                       "equipamento Entrada G2.")
                            .arg(port)),
              1);
    auto own = terminal(port, "127.0.0.2");
    own->send("#1230002");
    EXPECT_TRUE(own->expect(kPrimeiraResposta + "#DEFINA ACAO DO EQUIPAMENTO|0")) << own->pending().toStdString();
    auto other = terminal(port);
    other->send("#1230002");
    EXPECT_TRUE(other->expect(kPrimeiraResposta + "#L I B E R A D O|0")) << other->pending().toStdString();

    qv::test::FakeGertec stranger(port, "127.0.0.3");
    EXPECT_TRUE(stranger.closedByPeer());

    // The listener stays while one of its equipments runs, and goes with the last one.
    drivers.front().reset();
    own->send("#1230002");
    EXPECT_TRUE(own->expect(kPrimeiraResposta + "#DEFINA ACAO DO EQUIPAMENTO|0")) << own->pending().toStdString();
    EXPECT_EQ(threadsNamed("LeitoraGertec"), 1);
    drivers.clear();
    EXPECT_TRUE(own->closedByPeer());
    EXPECT_EQ(threadsNamed("LeitoraGertec"), 0);
}

TEST_F(GertecTest, PortTakenIsLoggedOnceLeavesNoThreadAndIsOpenedWhenFreed)
{
    auto other = std::make_unique<QTcpServer>();
    ASSERT_TRUE(other->listen(QHostAddress::Any, 0));
    const quint16 port = other->serverPort();
    const QString failure = QStringLiteral("Leitora Gertec do equipamento Entrada G2: não foi possível abrir a porta %1.").arg(port);

    start("Entrada G2", port, tacEntrada);
    EXPECT_EQ(accessLogLike(failure), 1);
    EXPECT_EQ(threadsNamed("LeitoraGertec"), 0);
    // The next attempt, 5 s later, fails alike and is not written again.
    ASSERT_TRUE(qv::test::waitUntil([&] { return drivers.back()->tentativasEscuta() >= 2; }, 15s));
    EXPECT_EQ(accessLogLike(failure), 1);
    EXPECT_EQ(threadsNamed("LeitoraGertec"), 0);

    other.reset();
    ASSERT_TRUE(qv::test::waitUntil(
        [&] {
            return qv::test::countAccessLog(
                       db(), QStringLiteral("Leitora Gertec do equipamento Entrada G2 aguardando na porta %1.").arg(port))
                   == 1;
        },
        8s));
    terminal(port);
}

TEST_F(GertecTest, CardBeingRegisteredElsewhereIsWaitedForAndNotRegisteredTwice)
{
    struct Case {
        const char* name;
        bool otherCommits;
        QByteArray answer;
    };
    const Case cases[] = {
        {"the other thread registers the entry", true, "#SEM SAIDA|0"},
        {"the other thread gives up", false, "#L I B E R A D O|0"},
    };
    const quint16 port = start("Entrada G2", 0, tacEntrada).portaEscutada();
    auto fake = terminal(port);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString card = QStringLiteral("88800%1").arg(++n);
        addCard(card);
        // Another attachment holds the card's row as the Henry 8X threads do while they
        // register its entry.
        const auto other = database->attachAnother();
        qv::fb::Transaction registering(*other);
        execute(registering, QStringLiteral("select ID from ACS_SMARTCARD where NU_SMARTCARD = :NUM with lock"),
                {{QStringLiteral("NUM"), card}});
        execute(registering,
                QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, FK_SITUACAO, "
                               "FL_STATUS, FK_EMPRESA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), 'SEMPLACA', :NUM, "
                               "current_timestamp, 'i000000000000000000000001', 0, 'i000000000000000000000001')"),
                {{QStringLiteral("H"), QStringLiteral("i%1").arg(card, 24, QLatin1Char('0'))},
                 {QStringLiteral("NUM"), card}});

        fake->send(("#" + card).toLatin1());
        EXPECT_TRUE(fake->expect(kPrimeiraResposta));
        EXPECT_EQ(fake->drain(500ms), QByteArray()) << "answered before the other registration ended";
        if (c.otherCommits) {
            registering.commit();
        } else {
            registering.rollback();
        }
        EXPECT_TRUE(fake->expect(c.answer)) << fake->pending().toStdString();
        EXPECT_EQ(openMovements(card).size(), 1);
    }
}

TEST_F(GertecTest, FailedRegistrationLeavesTheFirstAnswerOnlyAndTheConnectionOpen)
{
    addCard("1230003");
    addCard("1230004");
    const quint16 port = start("Entrada G2", 0, tacEntrada).portaEscutada();
    auto fake = terminal(port);

    // No casual car table: the movement cannot be written.
    execute(QStringLiteral("update PARAMETROSIS set CD_PARAMHANDLE25 = 'i999999999999999999999999' "
                           "where NM_PARAMETROSIS = 'PK_TABELAPRECOROTATIVO'"));
    fake->send("#1230003#1230004");
    EXPECT_TRUE(fake->expect(kPrimeiraResposta + kPrimeiraResposta));
    EXPECT_EQ(fake->drain(400ms), QByteArray());
    EXPECT_EQ(movementCount(), 0);
    EXPECT_TRUE(installation.logText().contains("cartão 1230003 não processado"));
    // The text's log line went with the first card's transaction and is written on its own.
    EXPECT_EQ(qv::test::countAccessLog(db(), "Recebendo dados: #1230003#1230004"), 1);
}

TEST_F(GertecTest, TheServiceStartsModelSixOnThePortOfTheEnvironmentAndASecondRowSharesIt)
{
    addCard("5550003");
    const bool wasSet = qEnvironmentVariableIsSet(qv::gertec::kVariavelPorta);
    const QByteArray saved = qgetenv(qv::gertec::kVariavelPorta);
    // Any free port; the listener tells which in the access log.
    qputenv(qv::gertec::kVariavelPorta, "0");
    qv::test::addEquipment(db(), "Entrada G2", 6, true, paramsText(tacEntrada));
    qv::test::addEquipment(db(), "Entrada G2 bis", 6, true, paramsText(tacEntrada));
    {
        TAtualizaEquipamento loader(*ambiente, tabelaDriversServico());
        loader.Atualizar(banco->db(), 1);
        EXPECT_EQ(loader.getListaServico(), "Entrada G2\rEntrada G2 bis\r");
        // Each line is written by its own driver's thread: both are waited for.
        EXPECT_TRUE(qv::test::waitUntil(
            [&] {
                return accessLogLike("compartilhada com o equipamento") == 1 && accessLogLike("aguardando na porta") == 1;
            },
            5s));
        const auto aguardando = rows(QStringLiteral("select DE_LOG from ACS_LOG where DE_LOG containing "
                                                    "'aguardando na porta'"));
        ASSERT_EQ(aguardando.size(), 1u);
        static const QRegularExpression numero(QStringLiteral("porta (\\d+)\\.$"));
        const quint16 port = static_cast<quint16>(numero.match(aguardando[0][0].asString()).captured(1).toUInt());
        ASSERT_GT(port, 0);

        auto fake = terminal(port);
        fake->send("#5550003");
        EXPECT_TRUE(fake->expect(kPrimeiraResposta + "#L I B E R A D O|0")) << fake->pending().toStdString();
        EXPECT_EQ(loader.Finalizar(10s), 0);
    }
    if (wasSet) {
        qputenv(qv::gertec::kVariavelPorta, saved);
    } else {
        qunsetenv(qv::gertec::kVariavelPorta);
    }
    EXPECT_EQ(threadsNamed("LeitoraGertec"), 0);
}

}  // namespace
