#include "platform/card/card_error.h"
#include "platform/card/pcsc_mifare_access.h"
#include "services/acs_smartcard/un_ACSSMARTCARD_PUA310V0.h"
#include "tests/core/funcoes_env_fixture.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using qv::card::CardError;
using qv::card::MiFareAccess;
using qv::card::PcscMiFareAccess;
using qv::smartcard::dataHoraDoTextoCartao;
using qv::smartcard::numeroDecimalDoIdCartao;
using qv::smartcard::textoDataHoraCartao;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// ---------------------------------------------------------------------------------------
// Card texts and card numbers

TEST(TextoDoCartao, DataHoraDeEntradaLidaComoDiaMesAno)
{
    struct Case {
        const char* name;
        const char* text;
        QDateTime expected;  // null: no time on the card
    };
    const Case cases[] = {
        {"dispenser layout", "31122020T235959", at(2020, 12, 31, 23, 59, 59)},
        {"without the T", "01022021080500", at(2021, 2, 1, 8, 5, 0)},
        {"every T removed", "0102T2021T0805T00", at(2021, 2, 1, 8, 5, 0)},
        {"characters after the fourteenth ignored", "01022021T080500XYZ", at(2021, 2, 1, 8, 5, 0)},
        {"empty", "", {}},
        {"only a T", "T", {}},
        {"thirteen digits", "31122020T23595", {}},
        {"letters in the time", "31122020T2359AB", {}},
        {"blank in the date", "3112 2020T235959", {}},
        {"lower-case t is not removed", "31122020t235959", {}},
        {"day 32", "32122020T000000", {}},
        {"month 13", "01132020T000000", {}},
        {"29 February of a common year", "29022021T000000", {}},
        {"hour 24", "31122020T240000", {}},
    };
    // A month-first locale must not turn 01/02 into 2 January.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dataHoraDoTextoCartao(QString::fromUtf8(c.text)), c.expected);
    }
    QLocale::setDefault(saved);
}

TEST(TextoDoCartao, DataHoraDeSaidaNoMesmoFormatoDaEntrada)
{
    EXPECT_EQ(textoDataHoraCartao(at(2020, 12, 31, 23, 59, 59)), "31122020T235959");
    EXPECT_EQ(textoDataHoraCartao(at(2021, 2, 1, 8, 5, 0)), "01022021T080500");
    EXPECT_EQ(textoDataHoraCartao(QDateTime()), "");
    const QDateTime t = at(2024, 7, 9, 0, 0, 1);
    EXPECT_EQ(dataHoraDoTextoCartao(textoDataHoraCartao(t)), t);
}

TEST(NumeroDoCartao, IdHexadecimalViraTextoDecimal)
{
    struct Case {
        const char* name;
        const char* id;
        const char* expected;  // nullptr: CardError
    };
    const Case cases[] = {
        {"example id", "1A2B", "6699"},
        {"lower-case digits", "1a2b", "6699"},
        {"leading zeros", "00001A2B", "6699"},
        {"four-byte id", "04A1B2C3", "77705923"},
        {"seven-byte id", "04A1B2C3D4E5F6", "1303689068602870"},
        {"largest 64-bit number", "7FFFFFFFFFFFFFFF", "9223372036854775807"},
        {"beyond a 64-bit number", "8000000000000000", nullptr},
        {"ten-byte id", "04A1B2C3D4E5F6070809", nullptr},
        {"not hexadecimal", "12G4", nullptr},
        {"prefix 0x", "0x1A", nullptr},
        {"blank", " 1A", nullptr},
        {"empty", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected)
            EXPECT_EQ(numeroDecimalDoIdCartao(QString::fromLatin1(c.id)), QString::fromLatin1(c.expected));
        else
            EXPECT_THROW(numeroDecimalDoIdCartao(QString::fromLatin1(c.id)), CardError);
    }
}

// ---------------------------------------------------------------------------------------
// PUA310V0 reader over a scripted MiFare reader

// What the scripted reader answers and what it was asked, kept by the test while the
// reader object owns the fake.
struct Roteiro {
    QString cardId = "1A2B";
    std::int16_t authenticate = 1;
    std::optional<QString> text;  // nothing: read fails
    std::int16_t write = 1;
    std::int16_t halt = 1;
    std::int16_t detect = 1;
    bool autoModeFails = false;

    QStringList calls;
    MiFareAccess::CardEvent onCard;
};

class LeitoraRoteirizada final : public MiFareAccess {
public:
    explicit LeitoraRoteirizada(Roteiro& r) : m_r(r) {}

    std::int16_t detectRWD() override { return log("detectRWD"), m_r.detect; }
    QString read() override
    {
        log("read");
        if (!m_r.text)
            throw CardError("scripted read failure");
        return *m_r.text;
    }
    std::int16_t write(const QString& data) override { return log("write " + data), m_r.write; }
    std::int16_t autoMode(std::int16_t enabled) override
    {
        log("autoMode " + QString::number(enabled));
        if (m_r.autoModeFails)
            throw CardError("scripted reader service down");
        return 1;
    }
    std::int16_t halt() override { return log("halt"), m_r.halt; }
    QString getCardId() override { return log("getCardId"), m_r.cardId; }
    std::int16_t authenticate() override { return log("authenticate"), m_r.authenticate; }
    void setCardPassword(const QString& password) override { log("setCardPassword " + password); }
    void clearCard() override { log("clearCard"); }
    void setOnCard(CardEvent handler) override { m_r.onCard = std::move(handler); }

private:
    void log(const QString& call) { m_r.calls << call; }
    Roteiro& m_r;
};

class LeitoraPUA310V0 : public ::testing::Test {
protected:
    LeitoraPUA310V0()
    {
        QObject::connect(&leitora, &TACSSMARTCARD::ComCartao, [this] { eventos << "ComCartao"; });
        QObject::connect(&leitora, &TACSSMARTCARD::SemCartao, [this] { eventos << "SemCartao"; });
    }

    Roteiro roteiro;
    QString senha = "730418";
    TACSSMARTCARDPUA310V0 leitora{[this] { return senha; },
                                  [this] { return std::make_unique<LeitoraRoteirizada>(roteiro); }};
    QStringList eventos;
};

TEST_F(LeitoraPUA310V0, IniciarLigaADeteccaoAutomaticaEProcuraALeitora)
{
    EXPECT_FALSE(leitora.Auto());
    leitora.iniciar();
    EXPECT_TRUE(leitora.Auto());
    EXPECT_EQ(roteiro.calls, QStringList({"autoMode -1", "detectRWD"}));
    EXPECT_TRUE(roteiro.onCard);
}

TEST_F(LeitoraPUA310V0, FalhaAoIniciarNaoDeixaLeitoraPelaMetade)
{
    roteiro.autoModeFails = true;
    EXPECT_THROW(leitora.iniciar(), CardError);
    EXPECT_FALSE(leitora.Auto());
    EXPECT_THROW(leitora.getNumSmartCard(), CardError);
}

TEST_F(LeitoraPUA310V0, NumeroSoDeCartaoQueAutenticaComASenhaInformadaAntes)
{
    struct Case {
        const char* name;
        QString cardId;
        std::int16_t authenticate;
        std::optional<QString> expected;  // nothing: CardError
        QStringList calls;
    };
    const QStringList authenticated{"getCardId", "setCardPassword 730418", "authenticate"};
    const Case cases[] = {
        {"card that authenticates", "1A2B", 1, "6699", authenticated},
        {"card that does not authenticate", "1A2B", 0, "", authenticated},
        {"no card on the reader", "", 1, "", {"getCardId"}},
        {"authenticated id that is not hexadecimal", "XYZ", 1, std::nullopt, authenticated},
    };
    leitora.iniciar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roteiro.calls.clear();
        roteiro.cardId = c.cardId;
        roteiro.authenticate = c.authenticate;
        if (c.expected)
            EXPECT_EQ(leitora.getNumSmartCard(), *c.expected);
        else
            EXPECT_THROW(leitora.getNumSmartCard(), CardError);
        EXPECT_EQ(roteiro.calls, c.calls);
    }
}

TEST_F(LeitoraPUA310V0, SenhaLidaACadaLeitura)
{
    leitora.iniciar();
    leitora.getNumSmartCard();
    senha = "FFFFFFFFFFFF";
    leitora.getNumSmartCard();
    EXPECT_EQ(roteiro.calls.filter("setCardPassword"),
              QStringList({"setCardPassword 730418", "setCardPassword FFFFFFFFFFFF"}));
}

TEST_F(LeitoraPUA310V0, DataHoraDeEntradaDoTextoDoCartao)
{
    struct Case {
        const char* name;
        std::optional<QString> text;  // nothing: the read fails
        QDateTime expected;
    };
    const Case cases[] = {
        {"dispenser text", "31122020T235959", at(2020, 12, 31, 23, 59, 59)},
        {"text too short", "3112202", {}},
        {"blank card", "", {}},
        {"read failure", std::nullopt, {}},
    };
    EXPECT_EQ(leitora.getDataHoraEntrada(), QDateTime()) << "no reader yet";
    leitora.iniciar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roteiro.text = c.text;
        EXPECT_EQ(leitora.getDataHoraEntrada(), c.expected);
    }
}

TEST_F(LeitoraPUA310V0, SaidaGravaAHoraDadaLimparEFinalizarChegamALeitora)
{
    leitora.iniciar();
    roteiro.calls.clear();
    EXPECT_TRUE(leitora.setDataHoraSaida(at(2020, 12, 31, 23, 59, 59)));
    EXPECT_FALSE(leitora.setDataHoraSaida(QDateTime())) << "an invalid time writes nothing";
    roteiro.write = 0;
    EXPECT_FALSE(leitora.setDataHoraSaida(at(2021, 1, 1, 0, 0, 0))) << "a refused write is no success";
    EXPECT_TRUE(leitora.limparSmartCard());
    EXPECT_TRUE(leitora.finalzarSmartCard());
    roteiro.halt = 0;
    EXPECT_FALSE(leitora.finalzarSmartCard());
    EXPECT_EQ(roteiro.calls, QStringList({"write 31122020T235959", "write 01012021T000000", "clearCard", "halt",
                                          "halt"}));
    EXPECT_TRUE(leitora.DetecarEquipamento());
    roteiro.detect = 0;
    EXPECT_FALSE(leitora.DetecarEquipamento());
    EXPECT_EQ(leitora.getModeloSmartCard(), "");
}

TEST_F(LeitoraPUA310V0, SemIniciarAsOperacoesFalham)
{
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"getNumSmartCard", [this] { leitora.getNumSmartCard(); }},
        {"setDataHoraSaida", [this] { leitora.setDataHoraSaida(at(2020, 1, 1, 0, 0, 0)); }},
        {"limparSmartCard", [this] { leitora.limparSmartCard(); }},
        {"finalzarSmartCard", [this] { leitora.finalzarSmartCard(); }},
        {"DetecarEquipamento", [this] { leitora.DetecarEquipamento(); }},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(name) + (round == 0 ? " before iniciar" : " after finalizar"));
            EXPECT_THROW(operation(), CardError);
        }
        leitora.iniciar();
        leitora.finalizar();
    }
}

TEST_F(LeitoraPUA310V0, EventosSoComAutoLigado)
{
    struct Case {
        const char* name;
        bool autoOn;
        std::vector<int> states;
        QStringList expected;
    };
    const Case cases[] = {
        {"card laid and taken away", true, {1, 0}, {"ComCartao", "SemCartao"}},
        {"unknown state ignored", true, {2, -1}, {}},
        {"Auto off: laying and removing fire nothing", false, {1, 0, 1}, {}},
    };
    leitora.iniciar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eventos.clear();
        leitora.setAuto(c.autoOn);
        for (const int state : c.states)
            roteiro.onCard(state);
        EXPECT_EQ(eventos, c.expected);
    }
    leitora.setAuto(true);
    leitora.finalizar();
    eventos.clear();
    roteiro.onCard(1);
    EXPECT_TRUE(eventos.isEmpty()) << "no event once the reader is freed";
}

TEST_F(LeitoraPUA310V0, EventoDeOutraThreadChegaNaThreadDoObjeto)
{
    int argc = 1;
    char name[] = "smartcard_test";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);

    std::vector<QThread*> threads;
    QObject::connect(&leitora, &TACSSMARTCARD::ComCartao, [&threads] { threads.push_back(QThread::currentThread()); });
    leitora.iniciar();

    std::thread([this] { roteiro.onCard(1); }).join();
    EXPECT_TRUE(eventos.isEmpty()) << "not fired on the reader's thread";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(eventos, QStringList{"ComCartao"});
    EXPECT_EQ(threads, std::vector<QThread*>{leitora.thread()});

    // Auto is looked at when the event is delivered, not when the reader raised it.
    std::thread([this] { roteiro.onCard(0); }).join();
    leitora.setAuto(false);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(eventos, QStringList{"ComCartao"});
}

class SenhaDoCartao : public InstallationTest {};

TEST_F(SenhaDoCartao, PadraoGravadoNoConfigIniELidoACadaChamada)
{
    writeConfig();
    const TFuncoes f(identity());
    EXPECT_EQ(qv::smartcard::getSenhaTotem(f), "730418");
    EXPECT_TRUE(bytes(base + "/CONF/CONFIG.INI").contains("[PUA310V]\r\nSENHATOTEM=730418\r\n"));

    put(base + "/CONF/CONFIG.INI", "[PUA310V]\r\nSENHATOTEM=A0A1A2A3A4A5\r\n");
    EXPECT_EQ(qv::smartcard::getSenhaTotem(f), "A0A1A2A3A4A5");
}

// ---------------------------------------------------------------------------------------
// MiFare reader over scripted PC/SC calls

// The reader service: one reader, a card on it, each command answered from a queue
// ("90 00" once the queue is empty). Status changes are answered from a queue too, then
// the call waits as the service would until the timeout or a cancel.
class PcscRoteirizado final : public qv::card::PcscApi {
public:
    LONG contextRc = SCARD_S_SUCCESS;
    LONG readersRc = SCARD_S_SUCCESS;
    std::vector<std::string> readers{"Leitora 0"};
    LONG connectRc = SCARD_S_SUCCESS;
    LONG transmitRc = SCARD_S_SUCCESS;
    std::deque<QByteArray> answers;

    std::vector<QByteArray> sent;
    int connects = 0;
    std::vector<DWORD> dispositions;
    int contextsOpen = 0;

    // Watching: guarded, the watcher runs on its own thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<DWORD> events;
    std::vector<DWORD> knownStates;  // currentState of each status call
    bool cancelled = false;

    LONG establishContext(SCARDCONTEXT& context) override
    {
        std::lock_guard lock(mutex);
        if (contextRc != SCARD_S_SUCCESS)
            return contextRc;
        context = ++contextsOpen;
        return SCARD_S_SUCCESS;
    }
    LONG releaseContext(SCARDCONTEXT) override
    {
        std::lock_guard lock(mutex);
        --contextsOpen;
        return SCARD_S_SUCCESS;
    }
    LONG listReaders(SCARDCONTEXT, std::vector<std::string>& out) override
    {
        std::lock_guard lock(mutex);
        out = readersRc == SCARD_S_SUCCESS ? readers : std::vector<std::string>{};
        return readersRc;
    }
    LONG getStatusChange(SCARDCONTEXT, DWORD timeoutMs, std::vector<qv::card::ReaderState>& states) override
    {
        std::unique_lock lock(mutex);
        knownStates.push_back(states.front().currentState);
        if (!events.empty()) {
            states.front().eventState = events.front() | SCARD_STATE_CHANGED;
            events.pop_front();
            changed.notify_all();
            return SCARD_S_SUCCESS;
        }
        if (changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return cancelled; })) {
            cancelled = false;
            return SCARD_E_CANCELLED;
        }
        return SCARD_E_TIMEOUT;
    }
    LONG cancel(SCARDCONTEXT) override
    {
        std::lock_guard lock(mutex);
        cancelled = true;
        changed.notify_all();
        return SCARD_S_SUCCESS;
    }
    LONG connect(SCARDCONTEXT, const std::string&, SCARDHANDLE& card, DWORD& protocol) override
    {
        if (connectRc != SCARD_S_SUCCESS)
            return connectRc;
        ++connects;
        card = 77;
        protocol = SCARD_PROTOCOL_T1;
        return SCARD_S_SUCCESS;
    }
    LONG disconnect(SCARDHANDLE, DWORD disposition) override
    {
        dispositions.push_back(disposition);
        return SCARD_S_SUCCESS;
    }
    LONG transmit(SCARDHANDLE, DWORD, const QByteArray& command, QByteArray& response) override
    {
        sent.push_back(command);
        if (transmitRc != SCARD_S_SUCCESS)
            return transmitRc;
        response = answers.empty() ? hex("9000") : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return SCARD_S_SUCCESS;
    }
};

const QByteArray kLoadKey730418 = hex("FF82000006 373330343138");
const QByteArray kAuthenticate = hex("FF86000005 01000460 00");
const QByteArray kOk = hex("9000");

class LeitoraPcsc : public ::testing::Test {
protected:
    LeitoraPcsc()
    {
        auto fake = std::make_unique<PcscRoteirizado>();
        pcsc = fake.get();
        leitora = std::make_unique<PcscMiFareAccess>(std::move(fake));
    }

    PcscRoteirizado* pcsc = nullptr;
    std::unique_ptr<PcscMiFareAccess> leitora;
};

TEST_F(LeitoraPcsc, ComandosEnviadosByteAByte)
{
    struct Case {
        const char* name;
        std::function<QString(MiFareAccess&)> run;
        std::vector<QByteArray> answers;
        std::vector<QByteArray> sent;
        QString result;
    };
    const auto number = [](std::int16_t status) { return QString::number(status); };
    const QByteArray entryText = QByteArray("31122020T235959") + '\0';
    const Case cases[] = {
        {"card id", [](MiFareAccess& r) { return r.getCardId(); }, {hex("04A1B2C3 9000")}, {hex("FFCA000000")},
         "04A1B2C3"},
        {"authenticate with a six-digit password",
         [&](MiFareAccess& r) { return number(r.authenticate()); }, {}, {kLoadKey730418, kAuthenticate}, "1"},
        {"authenticate with a hexadecimal key",
         [&](MiFareAccess& r) {
             r.setCardPassword("A0a1A2A3A4A5");
             return number(r.authenticate());
         },
         {}, {hex("FF82000006 A0A1A2A3A4A5"), kAuthenticate}, "1"},
        {"read the entry block", [](MiFareAccess& r) { return r.read(); }, {kOk, kOk, entryText + kOk},
         {kLoadKey730418, kAuthenticate, hex("FFB0000410")}, "31122020T235959"},
        {"read a full block", [](MiFareAccess& r) { return r.read(); },
         {kOk, kOk, QByteArray("0102202108050012") + kOk}, {kLoadKey730418, kAuthenticate, hex("FFB0000410")},
         "0102202108050012"},
        {"write the exit block", [&](MiFareAccess& r) { return number(r.write("01022021T080500")); }, {},
         {kLoadKey730418, kAuthenticate, hex("FFD6000510") + QByteArray("01022021T080500") + '\0'}, "1"},
        {"clear both blocks",
         [](MiFareAccess& r) {
             r.clearCard();
             return QString("done");
         },
         {},
         {kLoadKey730418, kAuthenticate, hex("FFD6000410") + QByteArray(16, '\0'),
          hex("FFD6000510") + QByteArray(16, '\0')},
         "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pcsc->sent.clear();
        pcsc->answers.assign(c.answers.begin(), c.answers.end());
        leitora->setCardPassword("730418");
        EXPECT_EQ(c.run(*leitora), c.result);
        EXPECT_EQ(pcsc->sent, c.sent);
    }
    EXPECT_EQ(pcsc->dispositions, std::vector<DWORD>(pcsc->connects, SCARD_LEAVE_CARD))
        << "every connection is closed, the card left as it is";
}

TEST_F(LeitoraPcsc, PalavrasDeStatusDeErroViramFalha)
{
    struct Case {
        const char* name;
        std::function<QString(MiFareAccess&)> run;
        std::vector<QByteArray> answers;
        std::optional<QString> result;  // nothing: CardError
        std::size_t commandsSent;
    };
    const auto number = [](std::int16_t status) { return QString::number(status); };
    const QByteArray refused = hex("6300");
    const Case cases[] = {
        {"card id refused", [](MiFareAccess& r) { return r.getCardId(); }, {refused}, std::nullopt, 1},
        {"card id answer without status word", [](MiFareAccess& r) { return r.getCardId(); }, {hex("90")},
         std::nullopt, 1},
        {"key not loaded: no authentication sent", [&](MiFareAccess& r) { return number(r.authenticate()); },
         {hex("6983")}, "0", 1},
        {"wrong key", [&](MiFareAccess& r) { return number(r.authenticate()); }, {kOk, refused}, "0", 2},
        {"read after a wrong key", [](MiFareAccess& r) { return r.read(); }, {kOk, refused}, std::nullopt, 2},
        {"read refused", [](MiFareAccess& r) { return r.read(); }, {kOk, kOk, hex("6A82")}, std::nullopt, 3},
        {"write refused", [&](MiFareAccess& r) { return number(r.write("31122020T235959")); },
         {kOk, kOk, hex("6581")}, "0", 3},
        {"write after a wrong key", [&](MiFareAccess& r) { return number(r.write("31122020T235959")); },
         {kOk, refused}, "0", 2},
        {"text longer than a block", [&](MiFareAccess& r) { return number(r.write(QString(17, 'x'))); }, {}, "0",
         0},
        {"clear refused on the second block",
         [](MiFareAccess& r) {
             r.clearCard();
             return QString();
         },
         {kOk, kOk, kOk, hex("6581")}, std::nullopt, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pcsc->sent.clear();
        pcsc->answers.assign(c.answers.begin(), c.answers.end());
        leitora->setCardPassword("730418");
        if (c.result)
            EXPECT_EQ(c.run(*leitora), *c.result);
        else
            EXPECT_THROW(c.run(*leitora), CardError);
        EXPECT_EQ(pcsc->sent.size(), c.commandsSent);
    }
    EXPECT_EQ(pcsc->dispositions.size(), static_cast<std::size_t>(pcsc->connects)) << "no connection left open";
}

TEST_F(LeitoraPcsc, SemLeitoraSemCartaoOuSemServico)
{
    struct Case {
        const char* name;
        std::function<void(PcscRoteirizado&)> setUp;
        bool serviceDown;  // every operation fails
        std::int16_t detect;
    };
    const Case cases[] = {
        {"no reader attached", [](PcscRoteirizado& p) { p.readersRc = SCARD_E_NO_READERS_AVAILABLE; }, false, 0},
        {"empty reader list", [](PcscRoteirizado& p) { p.readers.clear(); }, false, 0},
        {"no card on the reader", [](PcscRoteirizado& p) { p.connectRc = SCARD_E_NO_SMARTCARD; }, false, 1},
        {"card taken away", [](PcscRoteirizado& p) { p.connectRc = SCARD_W_REMOVED_CARD; }, false, 1},
        {"reader service down", [](PcscRoteirizado& p) { p.contextRc = SCARD_E_NO_SERVICE; }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_unique<PcscRoteirizado>();
        c.setUp(*fake);
        const PcscRoteirizado& p = *fake;
        PcscMiFareAccess r(std::move(fake));
        r.setCardPassword("730418");
        if (c.serviceDown) {
            EXPECT_THROW(r.detectRWD(), CardError);
            EXPECT_THROW(r.getCardId(), CardError);
            EXPECT_THROW(r.authenticate(), CardError);
            EXPECT_THROW(r.autoMode(-1), CardError);
        } else {
            EXPECT_EQ(r.detectRWD(), c.detect);
            EXPECT_EQ(r.getCardId(), "");
            EXPECT_EQ(r.authenticate(), 0);
            EXPECT_EQ(r.write("31122020T235959"), 0);
            EXPECT_EQ(r.halt(), 0);
        }
        EXPECT_THROW(r.read(), CardError);
        EXPECT_THROW(r.clearCard(), CardError);
        EXPECT_TRUE(p.sent.empty());
    }
}

TEST_F(LeitoraPcsc, FalhasDoServicoEDaSenha)
{
    pcsc->transmitRc = SCARD_W_REMOVED_CARD;
    EXPECT_THROW(leitora->getCardId(), CardError) << "card gone in the middle of a command";
    EXPECT_EQ(pcsc->dispositions.size(), 1u);

    pcsc->transmitRc = SCARD_S_SUCCESS;
    EXPECT_THROW(leitora->authenticate(), CardError) << "no password given";
    EXPECT_EQ(pcsc->sent.size(), 1u) << "no key loaded without a password";

    for (const char* bad : {"", "73041", "7304189", "A0A1A2A3A4A", "A0A1A2A3A4AG", "Senha secreta"}) {
        SCOPED_TRACE(bad);
        try {
            leitora->setCardPassword(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted";
        } catch (const CardError& e) {
            if (*bad) {
                EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos) << "the password is never shown";
            }
        }
    }
    EXPECT_THROW(leitora->setCardPassword(QString::fromUtf8("73041€")), CardError) << "not a Latin-1 byte";

    pcsc->readersRc = SCARD_E_NO_SERVICE;
    EXPECT_THROW(leitora->detectRWD(), CardError);
    EXPECT_EQ(pcsc->contextsOpen, 0) << "a failed service's context is let go";
    pcsc->readersRc = SCARD_S_SUCCESS;
    EXPECT_EQ(leitora->detectRWD(), 1) << "a new context once the service is back";
}

TEST_F(LeitoraPcsc, HaltDesligaOCartao)
{
    EXPECT_EQ(leitora->halt(), 1);
    EXPECT_EQ(pcsc->dispositions, std::vector<DWORD>{SCARD_UNPOWER_CARD});
    EXPECT_TRUE(pcsc->sent.empty());
}

// Waits on the handler's thread for the card events the watcher reports.
struct EventosRecebidos {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<int> states;

    MiFareAccess::CardEvent handler()
    {
        return [this](int state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
            arrived.notify_all();
        };
    }
    std::vector<int> waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(5), [&] { return states.size() >= count; });
        return states;
    }
};

TEST_F(LeitoraPcsc, DeteccaoAutomaticaRelataSoAsMudancas)
{
    EventosRecebidos recebidos;
    leitora->setOnCard(recebidos.handler());
    {
        std::lock_guard lock(pcsc->mutex);
        // A card already lying there, taken away, laid again, then the reader unplugged.
        pcsc->events = {SCARD_STATE_PRESENT, SCARD_STATE_EMPTY, SCARD_STATE_PRESENT | SCARD_STATE_INUSE,
                        SCARD_STATE_UNKNOWN};
    }
    EXPECT_EQ(leitora->autoMode(-1), 1);
    EXPECT_EQ(recebidos.waitFor(3), (std::vector<int>{0, 1, 0}));

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(leitora->autoMode(0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(qv::card::CardWatcher::kWaitMs))
        << "a cancel ends the wait at once";

    std::lock_guard lock(pcsc->mutex);
    ASSERT_GE(pcsc->knownStates.size(), 4u);
    EXPECT_EQ(pcsc->knownStates[0], static_cast<DWORD>(SCARD_STATE_UNAWARE));
    EXPECT_EQ(pcsc->knownStates[1], static_cast<DWORD>(SCARD_STATE_PRESENT)) << "the last state is passed back";
    EXPECT_EQ(pcsc->knownStates[2], static_cast<DWORD>(SCARD_STATE_EMPTY));
    EXPECT_EQ(recebidos.states.size(), 3u) << "nothing more after detection is off";
    EXPECT_EQ(pcsc->contextsOpen, 0);
}

TEST_F(LeitoraPcsc, DeteccaoSemLeitoraParaLogo)
{
    pcsc->readers.clear();
    EventosRecebidos recebidos;
    leitora->setOnCard(recebidos.handler());
    leitora->autoMode(-1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto started = std::chrono::steady_clock::now();
    leitora->autoMode(0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(qv::card::CardWatcher::kRetryMs));
    std::lock_guard lock(pcsc->mutex);
    EXPECT_TRUE(pcsc->knownStates.empty());
    EXPECT_TRUE(recebidos.states.empty());
}

// The whole chain: the PUA310V0 reader over PC/SC gets the number of a card laid on a
// freshly started reader, which needs the password loaded before the card is asked.
TEST(LeitoraPcscPUA310V0, NumeroDoCartaoDePontaAPonta)
{
    auto fake = std::make_unique<PcscRoteirizado>();
    PcscRoteirizado& p = *fake;
    auto pcscLeitora = std::make_unique<PcscMiFareAccess>(std::move(fake));
    TACSSMARTCARDPUA310V0 pua{[] { return QString("730418"); }, [&pcscLeitora] { return std::move(pcscLeitora); }};
    p.readers.clear();  // no watching thread reads the script while it changes
    pua.iniciar();
    pua.setAuto(false);
    {
        std::lock_guard lock(p.mutex);
        p.readers = {"Leitora 0"};
    }
    p.answers = {hex("1A2B 9000")};
    EXPECT_EQ(pua.getNumSmartCard(), "6699");
    EXPECT_EQ(p.sent, (std::vector<QByteArray>{hex("FFCA000000"), kLoadKey730418, kAuthenticate}));
}

}  // namespace
