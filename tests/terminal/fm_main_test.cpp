#include "core/un_QVFSegSistema.h"
#include "core/un_falha_banco.h"
#include "platform/ui/msgbox.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/un_FuncoesFinanceiro.h"
#include "terminal/caixa_prompts_janela.h"
#include "terminal/fm_main.h"
#include "terminal/fm_main_patio.h"
#include "platform/ui/qt/form_helpers.h"
#include "tests/services/acesso_fixture.h"
#include "tests/support/corte_commit.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/proxy_tcp.h"
#include "tests/support/receptor_tcp.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Message boxes answered from a queue; a step can run while the next box is up, as the
// events of a real modal box would.
class PresenterTeste final : public qv::ui::MessagePresenter {
public:
    // Records the text, runs the pending step, then picks the answer. The text goes in first, so a
    // box opened by the step is listed after the one it interrupted. With an empty queue the first
    // button of the request is the answer, so a test that cares about the outcome has to queue
    // one.
    int show(const qv::ui::MessageRequest& request) override
    {
        textos.append(request.text);
        // The exchange empties the member before the step runs. A step that brings up another box
        // therefore does not start itself again, and it serves one box unless it is set anew.
        if (auto passo = std::exchange(duranteProximo, {})) passo();
        if (respostas.empty()) return qv::ui::firstButton(request.buttons);
        const int r = respostas.front();
        // An answer is used up by the box that takes it. One that no box took stays in the queue,
        // so tests assign the whole queue anew instead of appending to it.
        respostas.pop_front();
        return r;
    }
    QStringList textos;
    // Button codes such as mrYes and mrNo, taken from the front in the order in which the boxes
    // appear.
    std::deque<int> respostas;
    std::function<void()> duranteProximo;
};

// A reader whose card the test lays down and takes away.
class LeitoraTeste final : public TACSSMARTCARD {
public:
    // The number laid down last, or an empty string once the card is taken away.
    QString getNumSmartCard() override { return cartao; }
    void colocar(const QString& numero)
    {
        // Set before the signal, because a slot that runs during the emit may ask
        // getNumSmartCard() for the number and must find the new card there.
        cartao = numero;
        emit ComCartao();
    }
    void retirar()
    {
        // Cleared before the signal for the same reason: whoever reads the card while SemCartao is
        // handled finds none.
        cartao.clear();
        emit SemCartao();
    }
    QString cartao;
};

// The exit page as the exit's own class would plug in: it records what it was asked.
class SaidaTeste final : public TSaidaMain {
public:
    // The receipt is read before anything else changes, and the state is already Saida with the
    // page showing when the optional box comes up. Events that arrive during that box thus meet an
    // exit under way, which the test of card events during a question relies on.
    void prepararSaida(Tfrm_main& janela) override
    {
        recibos.append(janela.estado().FNURecibo);
        janela.estado().FOperacao = TEstadoMain::Saida;
        janela.exibirPaginaSaida();
        // Opens a real request to the presenter, so that a step in duranteProximo has a moment to
        // run while the exit is being prepared.
        if (avisar) TFuncoes::msgAvisoOK(QStringLiteral("saída"));
    }
    void limparTela(Tfrm_main&) override { ++limpezas; }
    QStringList recibos;
    int limpezas = 0;
    // Off by default, so that opening an exit leaves the list of shown texts empty.
    bool avisar = false;
};

// Fixture shared by the tests below. The data members depend on their order: presenter comes
// before the scope that installs it, seg and prompts before financeiro, and the window last, so
// that it is destroyed first, while the services handed to it still exist. The members are public
// because tables of lambdas in the tests reach them through a FrmMainTest reference, which a
// derived test class could not do with protected ones.
class FrmMainTest : public qv::test::AcessoTest {
public:
    FrmMainTest()
    {
        qv::test::widgetApp();
        // The system id has to be there before abrir() runs the login against seg.
        seg.setSistemaID(1);
        setIni("PRINT", "MODELNAME", "EPSON");
        setIni("PRINT", "PORT", "/dev/null");
        // Each test its own company, so that counters and plates never meet.
        empresaTeste = QStringLiteral("T%1").arg(++s_empresas, 24, 10, QLatin1Char('0'));
    }


    // The administrator's open operator register, so that no question comes at the show.
    static void abrirCaixa()
    {
        // An operator register of user 1 that is still open is kept, so calling this again, or
        // after another test left one open, adds no second register.
        if (valor(QStringLiteral("select count(*) from FIN_CAIXAOPERADOR where SEG_USUARIO_ID = 1 and DH_FECHAMENTO is null"))
                .asInt64() > 0)
            return;
        // The general register is written first because the operator's register refers to it
        // through FIN_CAIXA_ID.
        const std::int64_t geral = gerar("GEN_FIN_CAIXA_ID");
        executar(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                "values (:ID, 1, current_timestamp, 1)"),
                 {{QStringLiteral("ID"), geral}});
        executar(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                "GEN_SITUACAO_ID) values (gen_id(GEN_FIN_CAIXAOPERADOR_ID, 1), :G, current_timestamp, 0, 1, 1)"),
                 {{QStringLiteral("G"), geral}});
    }
    // The card reader of the terminal switched on.
    void usarLeitora()
    {
        // The tests call this ahead of abrir(), so that the ini already names a reader when the
        // window is built.
        setIni("SMARTCARD", "USASMARTCARD", "TRUE");
        setIni("SMARTCARD", "SMARTCARDMODELO", "PUA310V0");
    }
    static void fecharCaixas()
    {
        // Closes the open registers of every operator, not just user 1, so that the next window
        // finds none and has to ask.
        executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where DH_FECHAMENTO is null"));
    }

    // The window, shown and logged in.
    Tfrm_main& abrir(bool comSaida = true)
    {
        // The members are given by position, so the order here must follow the declaration of
        // TDependenciasMain. The empty braces are optional hooks; some are filled in by name
        // below.
        TDependenciasMain dep{seg, QStringLiteral("Quadrivo"), db(), *funcoes, *parametros, *acesso, financeiro,
                              impressora.impressora(),
                              [this] {
                                  // Counted before the answer is known, so a refused login counts
                                  // too. With loginAceito false the && stops there and seg is not
                                  // asked at all.
                                  ++logins;
                                  return loginAceito && seg.login(QStringLiteral("ADMIN"), qv::test::SchemaDatabase::kSenhaAdmin);
                              },
                              [] { return true; }, {}, {}, {}, {}};
        // The window owns the reader; the fixture keeps a plain pointer to it so that a test can
        // lay cards down. That pointer is good for as long as this window lives.
        dep.criarLeitora = [this] {
            auto l = std::make_unique<LeitoraTeste>();
            leitora = l.get();
            return l;
        };
        // The pauses between printing steps do nothing here, so tests do not spend real time on
        // them.
        dep.pausaImpressao = [](std::chrono::milliseconds) {};
        // Copied at this moment. A launcher or access rule that a test changes after abrir() does
        // not reach the window already open, so both must be set before the call.
        dep.lancadores = lancadores;
        dep.podeAcessar = podeAcessar;
        // When a window is already open, the new one is built first and the assignment then
        // destroys the old one, together with its reader and its exit page.
        janela = std::make_unique<Tfrm_main>(std::move(dep));
        if (comSaida) {
            auto s = std::make_unique<SaidaTeste>();
            // Taken before the move, since s is empty afterwards. As with the reader, the window
            // is the owner.
            saida = s.get();
            janela->setSaida(std::move(s));
        }
        // A default QSize is -1 by -1 and not valid, so a test that sets one leaves the window the
        // size it chooses for itself.
        if (tamanho.isValid()) janela->resize(tamanho);
        janela->show();
        // Runs the event loop for 50 ms, so that work queued by the show is done before the test
        // looks at the window.
        QTest::qWait(50);
        // Set after the show and the wait, so that entries and counters from here on work with the
        // test's own company.
        janela->estado().FCodEmpresa = empresaTeste;
        return *janela;
    }

    template <class T>
    T* filho(const char* nome)
    {
        // Looks the widget up by object name in the window open now. A pointer kept from before
        // another abrir() belongs to a destroyed window.
        return qv::test::filho<T>(*janela, nome);
    }
    QLineEdit* comando() { return filho<QLineEdit>("cxEdtComando"); }
    QWidget* paginaCentral() { return filho<QStackedWidget>("cxPgCentral")->currentWidget(); }
    QString status() { return filho<QLabel>("cxlblMensagem")->text(); }
    void digitar(const QString& texto)
    {
        // Goes through key events, not setText, so the box's own handling of typed characters and
        // of Enter is exercised too. The text must consist of characters that keyClicks can send.
        comando()->setFocus();
        QTest::keyClicks(comando(), texto);
        QTest::keyClick(comando(), Qt::Key_Return);
    }
    void grab(const QString& nome) { qv::test::gravarTela(*janela, nome); }

    static QString novaPlaca()
    {
        // One counter for the whole process, so no two tests share a plate. The first result is
        // WIN0001: 7 characters, within the limit of 8, and already in upper case.
        static int s_seq = 0;
        return QStringLiteral("WIN%1").arg(++s_seq, 4, 10, QLatin1Char('0'));
    }
    static qint64 movtos(const QString& campo, const QString& valorCampo)
    {
        // A column name cannot be a bound parameter, so it is put into the statement text and must
        // come from the test itself; the value is bound.
        return valor(QStringLiteral("select count(*) from VORAN_MOVTO where %1 = :V").arg(campo),
                     {{QStringLiteral("V"), valorCampo}})
            .asInt64();
    }

    // Shared with the scope below, which installs it for message boxes as long as the fixture
    // lives.
    std::shared_ptr<PresenterTeste> presenter = std::make_shared<PresenterTeste>();
    qv::ui::ScopedPresenter scoped{presenter};
    TQVFSecSistema seg{db()};
    QString caixaAberto;
    // Stands for the question whether to open a register now: on yes this callback opens one in
    // the database and returns a non-empty string. The test of the lost card depends on it.
    TCaixaPromptsJanela prompts{{[this](std::int64_t) {
                                     abrirCaixa();
                                     return caixaAberto = QStringLiteral("aberto");
                                 },
                                 {}, {}}};
    // The user is asked of seg at the time of each call, not stored, so a change of user at the
    // window is followed.
    TFuncoesFinanceiro financeiro{db(), *parametros, prompts, [this] { return seg.UsuarioID(); }};
    qv::test::ImpressoraBuffer impressora;
    // What the window's menu entries and commands start. Tests fill it in before abrir(), which
    // copies it.
    TLancadoresMain lancadores;
    // Decides whether a monthly customer may enter; left empty when the test does not deal with
    // that.
    qv::terminal::TEntradaTerminal::PodeAcessarFn podeAcessar;
    // Set to false before abrir() to have the login refused.
    bool loginAceito = true;
    int logins = 0;
    QSize tamanho{1280, 800};  // invalid: the window keeps its own
    // The letter T and a counter padded with zeros to 24 digits, 25 characters together; the first
    // test gets T, 23 zeros and a 1. It is new in each test, so the counters start from zero
    // whatever other tests left in the database.
    QString empresaTeste;
    // Both pointers look into objects owned by janela and hold for the window opened last. The
    // reader's stays null until the window asks for a reader.
    LeitoraTeste* leitora = nullptr;
    SaidaTeste* saida = nullptr;
    std::unique_ptr<Tfrm_main> janela;

private:
    // Static because the framework builds a new fixture object for each test; an ordinary member
    // would give them all the same company.
    inline static int s_empresas = 0;
};

// The empty list of texts at the end is the proof for the open register: with one in place the
// show asks nothing, and FCodCaixa is already filled.
TEST_F(FrmMainTest, ShowLogsInAndWaitsIdleWithoutTheRightsTest)
{
    abrirCaixa();
    Tfrm_main& j = abrir();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    EXPECT_FALSE(j.estado().FCodCaixa.isEmpty());
    EXPECT_EQ(status(), Tfrm_main::kMsgCaixaLivre);
    EXPECT_EQ(filho<QLabel>("lblUsuario")->text(), seg.UsuarioNome());
    EXPECT_EQ(paginaCentral()->objectName(), QStringLiteral("cxTabMain"));
    EXPECT_FALSE(filho<QWidget>("cxPgCtrlDados")->isVisible());
    // Screens not built yet: their menu entries are off.
    EXPECT_FALSE(filho<QPushButton>("btnPessoa")->isEnabled());
    EXPECT_FALSE(filho<QPushButton>("btnListaComandos")->isEnabled());
    EXPECT_TRUE(presenter->textos.isEmpty()) << presenter->textos.join(u'|').toStdString();
    grab(QStringLiteral("fm_main_livre"));
}

// The window covers the screen's available area by itself (no window manager needed), and at
// any size the "Placa/Ticket" label stays right above its box, idle or during an entry.
TEST_F(FrmMainTest, OpensOverTheScreenAndKeepsTheCommandLabelOnItsBox)
{
    abrirCaixa();
    // Not valid on purpose: abrir() then skips its resize and the window's own choice of size can
    // be checked.
    tamanho = QSize();
    Tfrm_main& j = abrir();
    ASSERT_NE(j.screen(), nullptr);
    // Contains, not equals: the window may be larger than the available area but must leave none
    // of it uncovered.
    EXPECT_TRUE(j.geometry().contains(j.screen()->availableGeometry())) << j.width() << "x" << j.height();
    EXPECT_TRUE(j.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(j.windowFlags() & Qt::FramelessWindowHint);

    auto* rotulo = filho<QLabel>("lblComando");
    ASSERT_EQ(rotulo->text(), QStringLiteral("Placa/Ticket"));
    // From the label's top to the box's top: the label's own height and a little room.
    const int altura = rotulo->sizeHint().height();
    // Both tops are mapped into window coordinates, so the result does not depend on which parents
    // the two widgets have. With the label's top at 100, its height 20 and the box's top at 125,
    // the distance is 5. A negative value would mean that the label overlaps the box.
    const auto distancia = [&] { return comando()->mapTo(&j, QPoint(0, 0)).y() - rotulo->mapTo(&j, QPoint(0, 0)).y() - altura; };
    const QString placa = novaPlaca();
    // The first size is measured idle and then again with the entry page open. The state stays
    // Entrada after that, so the two other sizes are measured during the entry and no second plate
    // is typed.
    for (const QSize t : {QSize(1366, 768), QSize(1920, 1080), QSize(1024, 600)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(t.width()).arg(t.height()).toStdString());
        j.resize(t);
        // A resize reaches the layouts through events, so positions are read after the loop has
        // had time to run.
        QTest::qWait(20);
        EXPECT_GE(distancia(), 0);
        EXPECT_LE(distancia(), 12);
        if (j.estado().FOperacao == TEstadoMain::Livre) {
            digitar(placa);
            ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
        }
        QTest::qWait(20);
        EXPECT_LE(distancia(), 12);
    }
    j.resize(1366, 768);
    QTest::qWait(20);
    grab(QStringLiteral("fm_main_entrada_1366x768"));
}

// Enter on the focused "ENTRADA" registers the entry, as Enter in the price-table list does.
TEST_F(FrmMainTest, EnterOnTheFocusedEntryButtonRegisters)
{
    abrirCaixa();
    Tfrm_main& j = abrir();
    const QString placa = novaPlaca();
    digitar(placa);
    ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
    auto* entrada = filho<QPushButton>("btnEntrada");
    entrada->setFocus();
    // Without the focus the key event would test something else, so the test stops here if the
    // button could not take it.
    ASSERT_TRUE(entrada->hasFocus());
    QTest::keyClick(entrada, Qt::Key_Return);
    EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 1);
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    EXPECT_EQ(impressora.trabalhos().size(), 1u);
}

// The logo opens the about box with the running program's version.
TEST_F(FrmMainTest, LogoOpensTheAboutBox)
{
    abrirCaixa();
    abrir();
    auto* logo = filho<QPushButton>("btnLogo");
    ASSERT_TRUE(logo->isEnabled());
    QString titulo;
    QString versao;
    // Has to be set before the click: the about box is modal, and the click does not return until
    // it is closed. The step reads title and version while the dialog exists, copies them out and
    // then closes it through its own button.
    qv::test::noProximoDialogo([&](QWidget& d) {
        titulo = d.windowTitle();
        versao = qv::test::filho<QLabel>(d, "cxlblNumVer")->text();
        QTest::mouseClick(qv::test::filho<QPushButton>(d, "btnSair"), Qt::LeftButton);
    });
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(titulo, QStringLiteral("Sobre o Quadrivo"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(versao).hasMatch())
        << versao.toStdString();
    EXPECT_TRUE(janela->isVisible());
}

// The window has been shown by abrir() and must have closed itself by the time the short wait
// there ends.
TEST_F(FrmMainTest, FailedLoginClosesTheWindow)
{
    loginAceito = false;
    Tfrm_main& j = abrir();
    EXPECT_FALSE(j.isVisible());
}

// Follows one vehicle through its stay. The entry gives one row, one ticket and one message to the
// gate, and leaves the screen ready for the next. The same plate typed again finds that row and
// goes to the exit page with its key, without writing a second one.
TEST_F(FrmMainTest, PlateEntryWritesPrintsOpensTheGateAndTheSamePlateOpensTheExit)
{
    abrirCaixa();
    qv::test::ReceptorTcp gate;
    // The receiver listens on a port of its own, which must be known to the settings before the
    // window is opened.
    usarServidorAcesso(gate.porta());
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", true);
    Tfrm_main& j = abrir();
    const QString placa = novaPlaca();

    QTest::keyClicks(comando(), placa.toLower());
    EXPECT_EQ(comando()->text(), placa);  // typed in upper case
    QTest::keyClick(comando(), Qt::Key_Return);
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
    EXPECT_EQ(status(), Tfrm_main::kMsgEntrada);
    EXPECT_TRUE(filho<QWidget>("cxTabEntrada")->isVisible());
    EXPECT_EQ(filho<QComboBox>("cxLkpCmbTabelaPreco")->currentData().toString(), QStringLiteral("i000000000000000000000001"));
    grab(QStringLiteral("fm_main_entrada"));

    // Enter in the price table confirms the entry at once, as makes, models and colours are not
    // asked for here.
    QTest::keyClick(filho<QComboBox>("cxLkpCmbTabelaPreco"), Qt::Key_Return);
    const auto linhasMovto = linhas(QStringLiteral("select HANDLE25, FK_CATEGORIA, SEG_USUARIO_ID_ENTRADA from VORAN_MOVTO "
                                                   "where DE_PLACA = :P"),
                                    {{QStringLiteral("P"), placa}});
    ASSERT_EQ(linhasMovto.size(), 1u);
    const QString handle = linhasMovto[0][0].asString();
    EXPECT_EQ(linhasMovto[0][1].asString(), QStringLiteral("i000000000000000000000001"));
    EXPECT_EQ(linhasMovto[0][2].asInt64(), 1);

    const auto trabalhos = impressora.trabalhos();
    ASSERT_EQ(trabalhos.size(), 1u);
    // The ticket prints the number without its padding: the text from position 17 on is taken and
    // read as a number. For a 25-character key that is the last 8 characters, so 00000042 becomes
    // 42.
    const QByteArray numero = QByteArray::number(handle.mid(17).toLongLong());
    EXPECT_TRUE(trabalhos[0].contains("Cupom Nr: " + numero)) << trabalhos[0].toStdString();
    EXPECT_TRUE(trabalhos[0].contains("Placa: " + placa.toLatin1()));
    // Index 0 is the first message that the receiver got, so this is the gate opened for this
    // entry.
    EXPECT_EQ(gate.recebido(0), QByteArray("ACS-LIBERAR"));

    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    EXPECT_EQ(status(), Tfrm_main::kMsgCaixaLivre);
    EXPECT_TRUE(comando()->isEnabled());
    EXPECT_TRUE(comando()->text().isEmpty());

    // The plate is now inside, so the same input leads to the exit. The receipt handed over must
    // be the key read from the database above.
    digitar(placa);
    ASSERT_EQ(saida->recibos.size(), 1);
    EXPECT_EQ(saida->recibos[0], handle);
    EXPECT_EQ(paginaCentral()->objectName(), QStringLiteral("cxTabSaida"));
    EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 1);
}

// The server dropped the terminal's attachment between two operations (a restart): the next
// plate typed says so in Portuguese and writes nothing, the one after it works, for an entry
// and for an exit.
TEST_F(FrmMainTest, PlateTypedAfterTheConnectionWasKilledIsToldThenWorksForEntryAndExit)
{
    abrirCaixa();
    // Puts the handling of database failures in force until the end of the test; the log text is
    // dropped, since this test looks at the message boxes.
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    Tfrm_main& j = abrir();
    const QString kRestabelecida =
        QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.");
    const QString placa = novaPlaca();

    // Dropped after the window is up and idle, so the plate is the first thing to notice the loss.
    banco().derrubarConexao();
    digitar(placa);
    EXPECT_EQ(presenter->textos, QStringList{kRestabelecida});
    // The failed attempt must return to idle, or the second digitar() would not start a new entry.
    // The count that follows already runs on the restored connection.
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 0);
    digitar(placa);
    QTest::keyClick(filho<QComboBox>("cxLkpCmbTabelaPreco"), Qt::Key_Return);
    EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 1);

    // The entry half has left its message in the list. Cleared, the list shows what the exit half
    // adds.
    presenter->textos.clear();
    banco().derrubarConexao();
    digitar(placa);
    EXPECT_EQ(presenter->textos, QStringList{kRestabelecida});
    EXPECT_TRUE(saida->recibos.isEmpty());
    digitar(placa);
    EXPECT_EQ(saida->recibos.size(), 1);
    EXPECT_EQ(paginaCentral()->objectName(), QStringLiteral("cxTabSaida"));
    // Still one text: the repeated exit brought no further box.
    EXPECT_EQ(presenter->textos, QStringList{kRestabelecida});
}

// The link breaks around the commit of an entry, through a proxy the test cuts. When the commit
// reached the server the terminal says the entry is saved, prints the ticket and opens the gate;
// when it did not, it says to repeat, and the repeat writes one movement.
TEST_F(FrmMainTest, LostCommitAnswerOfAnEntryIsSavedOnceWithItsTicketAndGate)
{
    abrirCaixa();
    qv::test::ReceptorTcp gate;
    usarServidorAcesso(gate.porta());
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", true);
    // In force before the proxy and the window come into play, so that the cut commits below are
    // answered by it.
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    qv::test::ProxyTcp proxy;
    // Sends the program's connection through the proxy. Declared after it, so it is undone before
    // the proxy goes away.
    qv::test::ProgramaPelaPorta programa(banco(), proxy.porta());
    Tfrm_main& j = abrir();
    using Momento = qv::test::CorteNoCommit::Momento;
    // Gate messages pile up in one receiver over the cases; this is the index of the next one
    // expected.
    std::size_t aberturas = 0;
    for (const qv::test::CasoCorte& c : qv::test::kCasosCorte) {
        SCOPED_TRACE(c.nome);
        const QString placa = novaPlaca();
        const auto entrar = [&] {
            digitar(placa);
            QTest::keyClick(filho<QComboBox>("cxLkpCmbTabelaPreco"), Qt::Key_Return);
        };
        // The printer keeps the jobs of the earlier cases, so what a case prints is measured
        // against this count.
        const std::size_t impressos = impressora.trabalhos().size();
        presenter->textos.clear();
        {
            // The cut is armed just for this block. When the block ends it is gone, so the
            // repeated entry further down commits undisturbed.
            const qv::test::CorteNoCommit corte(banco().alvo(), proxy, QStringLiteral("VORAN_MOVTO"), c.momento);
            programa.reconectar();
            entrar();
            // Guards the test itself: had the link not been cut, the rest would pass as a plain
            // entry and prove nothing.
            EXPECT_TRUE(corte.cortou());
        }
        EXPECT_EQ(presenter->textos, QStringList{QString::fromUtf8(c.texto)});
        // The commit did not reach the server, so nothing may be written or printed yet and the
        // operator's repeat makes the entry. In the other cases the first attempt has already done
        // so, and repeating it here would open the exit instead.
        if (c.momento == Momento::AntesDoCommit) {
            EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 0);
            EXPECT_EQ(impressora.trabalhos().size(), impressos);
            entrar();
        }
        // From here both ways meet: one movement, one new ticket with the plate, and one gate
        // message per case.
        EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 1);
        const auto trabalhos = impressora.trabalhos();
        ASSERT_EQ(trabalhos.size(), impressos + 1);
        EXPECT_TRUE(trabalhos.back().contains("Placa: " + placa.toLatin1()));
        EXPECT_EQ(gate.recebido(aberturas++), QByteArray("ACS-LIBERAR"));
        EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    }
}

// The database server goes away under the patio page: the counters' and the patio's timer
// open no box, each logs the failure once, and the first ticks after the server is back
// attach again and show what came in meanwhile.
TEST_F(FrmMainTest, TimersLogALostDatabaseOnceAndRecoverAtTheirNextTick)
{
    abrirCaixa();
    // Declared before the failure handler, whose callback appends to it.
    QStringList log;
    const qv::TFalhaBancoEmVigor falhas{
        std::make_shared<TFalhaBanco>(banco().conn(), [&log](const QString& texto) { log.append(texto); })};
    // The page needs the window and the window needs the launchers first, so the launchers hold a
    // reference to this pointer, which is filled in after abrir(). They must not run before that,
    // as the pointer is still null.
    TPatioPagina* patio = nullptr;
    lancadores.patio = [&patio] { patio->atualizarPatio(); };
    lancadores.patioSemOperador = [&patio] { patio->atualizarPatioSemOperador(); };
    Tfrm_main& j = abrir();
    patio = new TPatioPagina(j, TDependenciasPatio{db(), *parametros});
    QTest::mouseClick(filho<QPushButton>("btnPatio"), Qt::LeftButton);
    ASSERT_EQ(paginaCentral()->objectName(), QStringLiteral("cxTabPatio"));
    presenter->textos.clear();

    // First no new connection is possible, then the existing one is dropped. The other way round,
    // a tick in between could attach again and log nothing.
    banco().servidorDisponivel(false);
    banco().derrubarConexao();
    // The first interval belongs to the reset after an operation, the second to the refresh
    // timers. With 20 ms, the 300 ms of waiting give room for many failed ticks, yet two lines may
    // be logged.
    j.setIntervalos(5000ms, 20ms);
    QTest::qWait(300);
    const QString inacessivel = QStringLiteral("Não foi possível conectar ao banco de dados.");
    // Counts by the beginning of the line, so that details added behind the message do not matter.
    const auto linhas = [&log, &inacessivel] {
        return std::count_if(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(inacessivel); });
    };
    EXPECT_TRUE(presenter->textos.isEmpty()) << presenter->textos.join(u'|').toStdString();
    EXPECT_EQ(linhas(), 2) << "once for the counters, once for the patio: " << log.join(u'|').toStdString();

    // A vehicle comes in at another terminal while this one is cut off.
    const QString placa = novaPlaca();
    // Written while the server is still out of reach for the program. The key is TIMER and the
    // plate filled with zeros to 25 characters: TIMERWIN0001 is 12 long and gets 13 zeros. The row
    // belongs to the test's company, so the counter must then show 1.
    banco().exec(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                                "FK_EMPRESA, FK_CATEGORIA) values ('%1', gen_id(GEN_VORAN_MOVTO_ID, 1), '%2', "
                                "current_timestamp, 'i000000000000000000000001', 0, '%3', 'i000000000000000000000001')")
                     .arg((QStringLiteral("TIMER") + placa).leftJustified(25, u'0'), placa, empresaTeste));
    banco().servidorDisponivel(true);
    QTest::qWait(300);
    // A refresh every 30 seconds means that no tick falls into the checks below.
    j.setIntervalos(5000ms, 30000ms);
    EXPECT_TRUE(presenter->textos.isEmpty()) << presenter->textos.join(u'|').toStdString();
    // Unchanged from before: coming back logged no further failure of this kind.
    EXPECT_EQ(linhas(), 2);
    EXPECT_EQ(filho<QLabel>("cxLblRotativo")->text(), QStringLiteral("1"));
    auto* grade = filho<QTableView>("cxGrdPatio");
    bool listada = false;
    for (int i = 0; i < grade->model()->rowCount(); ++i) listada |= grade->model()->index(i, 0).data().toString() == placa;
    EXPECT_TRUE(listada);
}

// Covers an input refused by its length and two number inputs that match no stay. The latter still
// open the exit, but with an empty receipt, so there is no key for the exit to work on.
TEST_F(FrmMainTest, InputsThatStopWithAMessage)
{
    abrirCaixa();
    // An empty mensagem marks the cases that are expected at the exit page; the others must show
    // that text and stay idle.
    struct Caso {
        const char* nome;
        const char* usaCodBar;
        QString texto;
        QString mensagem;
    };
    const Caso casos[] = {
        {"plate of 9", "FALSE", QStringLiteral("ABC123456"), QStringLiteral("Placa deve ter no máximo 8 caracteres.")},
        {"unknown ticket reaches the exit with no key", "TRUE", QStringLiteral("123"), QString()},
        {"ticket number longer than a key has room for", "FALSE", QStringLiteral("12345678901"), QString()},
    };
    setIni("CODBAR", "TIPOCODBAR", "EAN13");
    setIni("CODBAR", "IGUINORADVCODBAR", "TRUE");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set ahead of abrir(), so that the window of this case starts with its own setting.
        setIni("CODBAR", "USACODBAR", c.usaCodBar);
        Tfrm_main& j = abrir();
        presenter->textos.clear();
        digitar(c.texto);
        if (c.mensagem.isEmpty()) {
            // The exit page is new with every window, so one receipt means that this input brought
            // it.
            ASSERT_EQ(saida->recibos.size(), 1);
            EXPECT_EQ(saida->recibos[0], QString());
        } else {
            EXPECT_EQ(presenter->textos, QStringList{c.mensagem});
            EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
            EXPECT_TRUE(comando()->isEnabled());
        }
    }
}

TEST_F(FrmMainTest, CommandTheDatabaseCannotHoldIsRefusedAndKeptForCorrection)
{
    abrirCaixa();
    // The refused characters lie outside Latin-1, while the accepted letters lie inside it. The
    // emoji takes two UTF-16 units, and the message must name it as one character. The 300 digits
    // go over the limit of 100 for the box.
    const struct {
        const char* caso;
        QString texto;
        QString aviso;  // empty: taken as a plate
    } casos[] = {
        {"emoji", QStringLiteral("AB🚗C"),
         QStringLiteral("O campo \"Placa/Ticket\" contém o caractere \"🚗\", que o banco de dados não aceita.")},
        {"euro sign", QStringLiteral("A€B"),
         QStringLiteral("O campo \"Placa/Ticket\" contém o caractere \"€\", que o banco de dados não aceita.")},
        {"t with stroke", QStringLiteral("ŧ"),
         QStringLiteral("O campo \"Placa/Ticket\" contém o caractere \"ŧ\", que o banco de dados não aceita.")},
        {"300 digits", QString(300, QLatin1Char('7')),
         QStringLiteral("O campo \"Placa/Ticket\" aceita no máximo 100 caracteres.")},
        {"Latin-1 letters", QStringLiteral("ÇÃÉ"), QString()},
    };
    const qint64 antes = valor(QStringLiteral("select count(*) from VORAN_MOVTO")).asInt64();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Tfrm_main& j = abrir();
        presenter->textos.clear();
        comando()->setFocus();
        // Put in directly, not by key clicks, so that characters outside the keyboard's reach and
        // the long text arrive in the box as they are. Enter is still a real key event.
        comando()->setText(c.texto);
        QTest::keyClick(comando(), Qt::Key_Return);
        if (c.aviso.isEmpty()) {
            EXPECT_EQ(presenter->textos, QStringList{});
            EXPECT_EQ(j.estado().FDEPlaca, c.texto);
            EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
            continue;
        }
        EXPECT_EQ(presenter->textos, QStringList{c.aviso});
        EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
        EXPECT_TRUE(comando()->isEnabled());
        // The refused text stays and is selected as a whole, so the operator can correct it or
        // simply type over it.
        EXPECT_EQ(comando()->text(), c.texto);
        EXPECT_EQ(comando()->selectedText(), c.texto);
    }
    // Holds for the accepted plate too: it got as far as the entry page and was not confirmed.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from VORAN_MOVTO")).asInt64(), antes);
}

// What operators type or paste around a plate: blanks never reach the stay, a control
// character is refused like any other the column cannot hold, and a long plate is told by
// the plate's own rule before the box's length.
TEST_F(FrmMainTest, PlateIsSoughtWithoutBlanksAndRefusedWithControlCharacters)
{
    abrirCaixa();
    const QString placa = novaPlaca();
    abrir();
    // Parks the car that the cases with blanks must find again.
    digitar(placa);
    QTest::keyClick(filho<QComboBox>("cxLkpCmbTabelaPreco"), Qt::Key_Return);
    ASSERT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 1);
    const QString handle =
        valor(QStringLiteral("select HANDLE25 from VORAN_MOVTO where DE_PLACA = :P"), {{QStringLiteral("P"), placa}}).asString();
    const QString nova = novaPlaca();
    // Builds the expected message for a control character, which is shown by its visible symbol.
    // For codes below 32 that is U+2400 plus the code: heading, 1, gives U+2401 and tab, 9, gives
    // U+2409. Delete has its own, U+2421.
    const auto naoAceito = [](const char* c) {
        return QStringLiteral("O campo \"Placa/Ticket\" contém o caractere \"%1\", que o banco de dados não aceita.")
            .arg(QString::fromUtf8(c));
    };
    // Cases with colado go through the clipboard, as key clicks would not bring control characters
    // in as text. The C after \x01 and \x7f stands in a literal of its own, because a hex escape
    // takes in every hex digit that follows, and C is one.
    const struct {
        const char* caso;
        QString texto;
        bool colado;
        QString aviso;        // empty: dispatched
        const char* pagina;   // dispatched: the page shown
        QString placaEmMao;
    } casos[] = {
        {"leading blank on a parked car", QLatin1Char(' ') + placa, false, {}, "cxTabSaida", placa},
        {"three trailing blanks", placa + QStringLiteral("   "), false, {}, "cxTabSaida", placa},
        {"pasted with blanks and a line break", QStringLiteral("  ") + placa + QStringLiteral(" \n"), true, {},
         "cxTabSaida", placa},
        {"blanks around a new plate", QStringLiteral("  ") + nova + QLatin1Char(' '), false, {}, "cxTabMain", nova},
        {"pasted start of heading", QStringLiteral("AB\x01") + QStringLiteral("C"), true, naoAceito("\u2401"), nullptr, {}},
        {"pasted delete", QStringLiteral("AB\x7f") + QStringLiteral("C"), true, naoAceito("\u2421"), nullptr, {}},
        {"pasted tab inside", QStringLiteral("AB\tC"), true, naoAceito("\u2409"), nullptr, {}},
        {"101 letters", QString(101, QLatin1Char('A')), false, QStringLiteral("Placa deve ter no máximo 8 caracteres."),
         nullptr, {}},
        {"nine letters and blanks", QStringLiteral(" ABCDEFGHI "), false,
         QStringLiteral("Placa deve ter no máximo 8 caracteres."), nullptr, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Tfrm_main& j = abrir();
        saida->recibos.clear();
        presenter->textos.clear();
        comando()->setFocus();
        if (c.colado) {
            QGuiApplication::clipboard()->setText(c.texto);
            QTest::keyClick(comando(), Qt::Key_V, Qt::ControlModifier);
            // The box turns letters to upper case but must keep blanks and control characters. Had
            // it dropped them on the paste, the checks after Enter would no longer test what they
            // are meant to.
            ASSERT_EQ(comando()->text(), c.texto.toUpper()) << "the paste reaches the box whole";
            QTest::keyClick(comando(), Qt::Key_Return);
        } else {
            digitar(c.texto);
        }
        if (!c.aviso.isEmpty()) {
            EXPECT_EQ(presenter->textos, QStringList{c.aviso});
            EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
            EXPECT_TRUE(comando()->isEnabled());
            continue;
        }
        EXPECT_TRUE(presenter->textos.isEmpty()) << presenter->textos.join(u'|').toStdString();
        EXPECT_EQ(j.estado().FDEPlaca, c.placaEmMao);
        // The parked plate must lead to the stay created above. The new one opens an entry, which
        // is confirmed here so that the stored plate can be checked after the loop.
        if (QLatin1String(c.pagina) == QLatin1String("cxTabSaida")) {
            EXPECT_EQ(saida->recibos, QStringList{handle});
            EXPECT_EQ(paginaCentral()->objectName(), QLatin1String(c.pagina));
        } else {
            EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
            QTest::keyClick(filho<QComboBox>("cxLkpCmbTabelaPreco"), Qt::Key_Return);
        }
    }
    EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 1) << "one stay for the parked car";
    EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), nova), 1) << "the new plate stored without its blanks";
    // The first pattern finds a plate stored with a blank, the second one stored from the refused
    // inputs that begin with AB. Neither kind may exist.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA like '% %' or DE_PLACA like 'AB%'"))
                  .asInt64(),
              0);
}

// The state and the status line are those of an entry after either answer. What differs is the
// page with the price table, which shows when the operator lets the vehicle in and stays hidden
// when not.
TEST_F(FrmMainTest, BlockedPlateAsksAndTheAnswerDecides)
{
    abrirCaixa();
    for (const bool libera : {true, false}) {
        SCOPED_TRACE(libera);
        const QString placa = novaPlaca();
        // The row is in force with FL_ATIVO at 0, as the question that follows shows. A new plate
        // in each round keeps the two blocks apart.
        executar(QStringLiteral("insert into VORAN_BLOQUEIO (HANDLE25, DE_PLACA, TX_MOTIVO, FL_ATIVO, DH_BLOQUEIO) "
                                "values (:H, :P, 'Furto', 0, current_timestamp)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_BLOQUEIO"))}, {QStringLiteral("P"), placa}});
        Tfrm_main& j = abrir();
        presenter->textos.clear();
        presenter->respostas = {libera ? qv::ui::mrYes : qv::ui::mrNo};
        digitar(placa);
        ASSERT_EQ(presenter->textos.size(), 1);
        // The reason from the row must stand on a line of its own in the question, between two
        // carriage returns.
        EXPECT_TRUE(presenter->textos[0].contains(QStringLiteral("\rFurto\r")));
        EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
        EXPECT_EQ(status(), Tfrm_main::kMsgEntrada);
        EXPECT_EQ(filho<QWidget>("cxTabEntrada")->isVisible(), libera);
    }
}

// A plate tied to a contract is registered by Enter in the command box, without the entry page.
// The access rule has the last word, and its message is what the operator reads when it says no.
TEST_F(FrmMainTest, MonthlyCustomerEntersAtOnceUnlessRefused)
{
    abrirCaixa();
    for (const bool recusado : {false, true}) {
        SCOPED_TRACE(recusado);
        const qv::test::CartaoSemeado c = novoCartaoCredenciado({qv::test::Pessoa{}});
        const QString placa = novaPlaca();
        novoVeiculo(c.contratos[0], placa, 1);
        novoContratoEstacionamento(c.contratos[0], c.credenciados[0]);
        // Set before abrir(), which copies it. The message is filled in for both outcomes, so the
        // returned value alone tells them apart.
        podeAcessar = [recusado](std::int64_t, QString& msg) {
            msg = QStringLiteral("Limite de acesso simultâneas atingido.");
            return !recusado;
        };
        abrir();
        presenter->textos.clear();
        digitar(placa);
        EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), recusado ? 0 : 1);
        if (recusado) {
            EXPECT_EQ(presenter->textos, QStringList{QStringLiteral("Limite de acesso simultâneas atingido.")});
        } else {
            // The accepted case runs first, so its ticket is the first job of the test.
            ASSERT_EQ(impressora.trabalhos().size(), 1u);
            EXPECT_TRUE(impressora.trabalhos().back().contains("MENSALISTA"));
        }
    }
}

// Esc from any of the prepared states leads back to idle without a question. Pressed when already
// idle on the main page, it asks whether to end the program instead.
TEST_F(FrmMainTest, EscFromEachState)
{
    abrirCaixa();
    usarLeitora();
    struct Caso {
        const char* nome;
        // Receives the fixture and brings the window just opened into the state named. It runs
        // after abrir(), so the reader it may use is the current one.
        std::function<void(FrmMainTest&)> preparar;
        const char* pagina;
        bool pergunta;
    };
    const Caso casos[] = {
        {"entry page", [](FrmMainTest& t) { t.digitar(t.novaPlaca()); }, "cxTabMain", false},
        {"exit opened by card", [](FrmMainTest& t) {
             const QString cartao = t.novoNumero();
             t.novoMovto(cartao, t.agoraNoServidor(), std::nullopt, std::nullopt);
             t.leitora->colocar(cartao);
         }, "cxTabMain", false},
        {"menu page", [](FrmMainTest& t) { QTest::keyClick(t.janela.get(), Qt::Key_F3); }, "cxTabMain", false},
        {"a / command", [](FrmMainTest& t) { t.digitar(QStringLiteral("/X")); }, "cxTabMain", false},
        {"idle on the main page", [](FrmMainTest&) {}, "cxTabMain", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Tfrm_main& j = abrir();
        c.preparar(*this);
        // Cleared after the preparation, so that the list holds what Esc itself brings up. The
        // queued No keeps the window open in the case that asks.
        presenter->textos.clear();
        presenter->respostas = {qv::ui::mrNo};
        QTest::keyClick(comando(), Qt::Key_Escape);
        EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
        EXPECT_EQ(paginaCentral()->objectName(), QLatin1String(c.pagina));
        EXPECT_TRUE(filho<QWidget>("pnlComandos")->isVisible());
        EXPECT_TRUE(comando()->isEnabled());
        EXPECT_EQ(presenter->textos, c.pergunta ? QStringList{Tfrm_main::kMsgFinalizar} : QStringList{});
        EXPECT_TRUE(j.isVisible());
    }
    // Yes to the question ends the program.
    Tfrm_main& j = abrir();
    // Replaces whatever answer the loop left over; a remaining No would be taken first and keep
    // the window open.
    presenter->respostas = {qv::ui::mrYes};
    QTest::keyClick(comando(), Qt::Key_Escape);
    EXPECT_FALSE(j.isVisible());
}

// The reset that follows an entry must not wipe the next operation while its question is up.
TEST_F(FrmMainTest, ResetTimerWaitsForAnOperationUnderWay)
{
    abrirCaixa();
    Tfrm_main& j = abrir();
    // A reset 30 ms after the entry, and refresh timers so slow that they do not run during the
    // test.
    j.setIntervalos(30ms, 30000ms);
    digitar(novaPlaca());
    QTest::keyClick(filho<QPushButton>("btnEntrada"), Qt::Key_Space);
    ASSERT_EQ(impressora.trabalhos().size(), 1u);  // the reset timer runs from here

    const QString bloqueada = novaPlaca();
    executar(QStringLiteral("insert into VORAN_BLOQUEIO (HANDLE25, DE_PLACA, TX_MOTIVO, FL_ATIVO, DH_BLOQUEIO) "
                            "values (:H, :P, 'Motivo', 0, current_timestamp)"),
             {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_BLOQUEIO"))}, {QStringLiteral("P"), bloqueada}});
    presenter->respostas = {qv::ui::mrYes};
    // Keeps the question up for 200 ms with events running, well beyond the 30 ms of the reset, so
    // the timer is due while the second plate is being handled.
    presenter->duranteProximo = [] { QTest::qWait(200); };
    digitar(bloqueada);
    // Had the reset run its course during the question, the state would be Livre and the plate
    // gone by now.
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
    EXPECT_EQ(j.estado().FDEPlaca, bloqueada);
    EXPECT_EQ(status(), Tfrm_main::kMsgEntrada);
    EXPECT_TRUE(filho<QWidget>("cxTabEntrada")->isVisible());
}

// The exit is still being prepared while its box is up. Taking the card away and laying another
// down at that moment must neither end the exit nor start an entry for the other card.
TEST_F(FrmMainTest, CardEventsDuringAQuestionAreIgnored)
{
    abrirCaixa();
    usarLeitora();
    Tfrm_main& j = abrir();
    const QString cartao = novoNumero();
    // An open stay for this card, so laying it down leads to the exit; the returned key is the
    // receipt expected there.
    const QString movto = novoMovto(cartao, agoraNoServidor(), std::nullopt, std::nullopt);
    saida->avisar = true;
    const QString outro = novoNumero();
    // The number is copied into the step, which runs later, from inside the presenter.
    presenter->duranteProximo = [this, outro] {
        leitora->retirar();
        leitora->colocar(outro);
    };
    // Does not return until the exit is prepared, box included, so the step above has run by the
    // next line.
    leitora->colocar(cartao);
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Saida);
    EXPECT_EQ(saida->recibos, QStringList{movto});
    EXPECT_EQ(movtos(QStringLiteral("NU_SMARTCARD"), outro), 0);
    // Taken away once the question is gone, the card ends the exit.
    leitora->retirar();
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
}

// The same card gives an entry the first time and the exit the second, depending on whether it has
// an open stay. An entry by card without a plate is stored under SEMPLACA.
TEST_F(FrmMainTest, CardWithoutStayEntersAndCardInsideGoesToTheExit)
{
    abrirCaixa();
    usarLeitora();
    Tfrm_main& j = abrir();
    const QString cartao = novoNumero();
    leitora->colocar(cartao);
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
    QTest::keyClick(filho<QPushButton>("btnEntrada"), Qt::Key_Space);
    EXPECT_EQ(valor(QStringLiteral("select DE_PLACA from VORAN_MOVTO where NU_SMARTCARD = :C"),
                    {{QStringLiteral("C"), cartao}})
                  .asString(),
              QStringLiteral("SEMPLACA"));
    // Taken away and laid down again, as an operator would do; the reader reports a card when it
    // is laid down.
    leitora->retirar();
    leitora->colocar(cartao);
    EXPECT_EQ(saida->recibos.size(), 1);
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Saida);
    EXPECT_EQ(movtos(QStringLiteral("NU_SMARTCARD"), cartao), 1);
}

// A printer that fails after the commit: the message shows, the screen is idle again and a
// second confirmation cannot write the entry twice.
TEST_F(FrmMainTest, PrintFailureAfterTheCommitLeavesOneEntry)
{
    abrirCaixa();
    usarLeitora();
    Tfrm_main& j = abrir();
    // The first job of this test fails. The movement is already committed by then, so the failure
    // must not lead to a second attempt at writing it.
    impressora.falharNoTrabalho(0);
    const QString cartao = novoNumero();
    leitora->colocar(cartao);
    presenter->textos.clear();
    QTest::keyClick(filho<QPushButton>("btnEntrada"), Qt::Key_Space);
    EXPECT_EQ(presenter->textos.size(), 1);
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    // With the card number cleared there is nothing left in the state that a late confirmation
    // could register.
    EXPECT_TRUE(j.estado().FNUSmartCard.isEmpty());
    // Calls click() on the button directly, with no need for focus or a key event, to play the
    // second confirmation.
    QMetaObject::invokeMethod(filho<QPushButton>("btnEntrada"), &QPushButton::click);
    EXPECT_EQ(movtos(QStringLiteral("NU_SMARTCARD"), cartao), 1);
}

// The command for a lost card writes its movement under a number beginning with 88 and goes on to
// the exit. Without an open register it asks first, and a No leaves the database as it was.
TEST_F(FrmMainTest, LostCardNeedsAnOpenRegisterBeforeItsMovement)
{
    setIni("CODBAR", "USACODBAR", "TRUE");
    setIni("CODBAR", "TIPOCODBAR", "EAN13");
    // Plays the list of commands: the operator picks the lost card at once.
    lancadores.listaComandos = [] { return Tfrm_main::kPerdaSmartCard; };
    struct Caso {
        const char* nome;
        int resposta;  // to "open a register now?"
        qint64 movimentos;
    };
    for (const Caso& c : {Caso{"declined", qv::ui::mrNo, 0}, Caso{"opened", qv::ui::mrYes, 1}}) {
        SCOPED_TRACE(c.nome);
        // Closed again in each round, so the question comes up both at the show and at the
        // command.
        fecharCaixas();
        presenter->respostas = {qv::ui::mrNo};  // no register at the show
        Tfrm_main& j = abrir();
        // Rows with this prefix from earlier rounds or tests may exist, so the difference is what
        // counts.
        const qint64 antes = valor(QStringLiteral("select count(*) from VORAN_MOVTO where NU_SMARTCARD starting with '88'")).asInt64();
        // Queued after abrir() has used up the first answer; this one meets the question that the
        // command raises. On yes, the fixture's prompt opens the register.
        presenter->respostas = {c.resposta};
        QTest::keyClick(comando(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from VORAN_MOVTO where NU_SMARTCARD starting with '88'")).asInt64()
                      - antes,
                  c.movimentos);
        EXPECT_EQ(saida->recibos.size(), c.movimentos);
        // The command stays noted in the state whether or not the register was opened.
        EXPECT_EQ(j.estado().FCMD, Tfrm_main::kPerdaSmartCard);
    }
}

// Exact numbers can be expected because the two rows are the first of a company that exists for
// this test alone. They have no contract, so they count as casual and not as monthly.
TEST_F(FrmMainTest, CountersAndChangeOfUser)
{
    abrirCaixa();
    Tfrm_main& j = abrir();
    for (int i = 0; i < 2; ++i) {
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                                "FK_EMPRESA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), 'CNT', current_timestamp, "
                                "'i000000000000000000000001', 0, :E)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_MOVTO"))}, {QStringLiteral("E"), empresaTeste}});
    }
    // Called directly, so the test does not wait for the refresh timer.
    j.atualizarEstatistica();
    EXPECT_EQ(filho<QLabel>("cxLblRotativo")->text(), QStringLiteral("2"));
    EXPECT_EQ(filho<QLabel>("cxLblMensalista")->text(), QStringLiteral("0"));

    // Changing the user goes through the same login callback as the start, hence the count of 2,
    // and must leave the window open, logged in and idle.
    QTest::mouseClick(filho<QPushButton>("btnTrocarUsuario"), Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_EQ(logins, 2);
    EXPECT_TRUE(j.isVisible());
    EXPECT_TRUE(seg.logado());
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
}

// The raw test page goes to the named queue; one that does not exist says so.
TEST_F(FrmMainTest, CompanyOrOperatorNameClickedSendsTheRawTestPage)
{
    abrirCaixa();
    setIni("PRINT", "PRINTNAME", "fila-que-nao-existe");
    abrir();
    presenter->textos.clear();
    QTest::mouseClick(filho<QLabel>("cxlblDisplayEmpresa"), Qt::LeftButton);
    QTest::mouseClick(filho<QLabel>("lblUsuario"), Qt::LeftButton);
    // Two equal texts, one for each label clicked. The memory printer stays empty, as the raw page
    // is sent to the queue named in the ini and not through it.
    EXPECT_EQ(presenter->textos, QStringList(2, QStringLiteral("Impressora não encontrada")));
    EXPECT_TRUE(impressora.trabalhos().empty());
}

// With makes, models and colours in use, Enter walks price table, model and colour, and the
// entry keeps and prints what was chosen.
TEST_F(FrmMainTest, ModelAndColourChosenOnTheEntryPage)
{
    abrirCaixa();
    setParametroFlag("FL_USA_MARCAMODELO", true);
    setParametroFlag("FL_USA_COR_VEICULO", true);
    // The ids also go into the names, as in MODELO 7, so the names do not meet rows that other
    // tests left behind.
    const std::int64_t marca = gerar("GEN_GEN_MARCA_ID");
    const std::int64_t modelo = gerar("GEN_GEN_MARCA_MODELO_ID");
    const std::int64_t cor = gerar("GEN_GEN_COR_ID");
    // The make comes first, because the model refers to it through GEN_MARCA_ID.
    executar(QStringLiteral("insert into GEN_MARCA (ID, NM_MARCA, FL_STATUS) values (:ID, 'MARCA %1', 0)").arg(marca),
             {{QStringLiteral("ID"), marca}});
    executar(QStringLiteral("insert into GEN_MARCA_MODELO (ID, NM_MODELO, GEN_MARCA_ID, FL_STATUS) values (:ID, 'MODELO %1', :M, 0)")
                 .arg(modelo),
             {{QStringLiteral("ID"), modelo}, {QStringLiteral("M"), marca}});
    executar(QStringLiteral("insert into GEN_COR (ID, NM_COR, FL_STATUS) values (:ID, 'COR %1', 0)").arg(cor),
             {{QStringLiteral("ID"), cor}});
    abrir();
    const QString placa = novaPlaca();
    digitar(placa);
    auto* modelos = filho<QComboBox>("cxLkpModeloVeiculo");
    auto* cores = filho<QComboBox>("cxLkpCorVeiculo");
    // With both flags on, Enter here passes the focus to the model instead of registering the
    // entry.
    QTest::keyClick(filho<QComboBox>("cxLkpCmbTabelaPreco"), Qt::Key_Return);
    EXPECT_TRUE(modelos->hasFocus());
    // The id is wrapped as a qlonglong, the type expected for the items' data, so that findData
    // can match it. A model that is not found would give -1 and clear the choice.
    modelos->setCurrentIndex(modelos->findData(QVariant::fromValue<qlonglong>(modelo)));
    EXPECT_EQ(filho<QLabel>("lblMarca")->text(), QStringLiteral("MARCA %1").arg(marca));
    QTest::keyClick(modelos, Qt::Key_Return);
    EXPECT_TRUE(cores->hasFocus());
    // Nothing may be written while the colour is still to be chosen; Enter on the colour, the last
    // field, registers.
    EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 0);
    cores->setCurrentIndex(cores->findData(QVariant::fromValue<qlonglong>(cor)));
    QTest::keyClick(cores, Qt::Key_Return);

    const auto r = linhas(QStringLiteral("select GEN_MARCA_MODELO_ID, GEN_COR_ID from VORAN_MOVTO where DE_PLACA = :P"),
                          {{QStringLiteral("P"), placa}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].asInt64(), modelo);
    EXPECT_EQ(r[0][1].asInt64(), cor);
    ASSERT_EQ(impressora.trabalhos().size(), 1u);
    EXPECT_TRUE(impressora.trabalhos()[0].contains(QStringLiteral("Modelo: MARCA %1 - MODELO %2").arg(marca).arg(modelo).toLatin1()));
    EXPECT_TRUE(impressora.trabalhos()[0].contains(QStringLiteral("Cor: COR %1").arg(cor).toLatin1()));
}

// "/MP" finds the monthly customer's contract by card number or by plate and docks its form.
TEST_F(FrmMainTest, MonthlyCustomerCommand)
{
    abrirCaixa();
    const qv::test::CartaoSemeado c = novoCartaoCredenciado({qv::test::Pessoa{}});
    const QString placa = novaPlaca();
    novoVeiculo(c.contratos[0], placa, 1);
    // The contracts that the window asked to have docked, in order; emptied before each case.
    std::vector<std::int64_t> docados;
    // A framework form docked with the focus in one of its fields, as the contract form is.
    lancadores.contratoEmPainel = [this, &docados](QWidget* painel, std::int64_t contrato) {
        // The contract id is what the command is judged by. The form itself is empty but for one
        // field, enough to check where the focus goes and what Esc does.
        docados.push_back(contrato);
        auto* formulario = new Tfrm_FormBase(seg, QStringLiteral("Quadrivo"));
        auto* campo = new QLineEdit(formulario);
        campo->setObjectName(QStringLiteral("edtDocado"));
        qv::ui::addFormInPanel(*painel, *formulario);
        // Given after docking, once the field is part of the window, so that the window's
        // focusWidget() can return it.
        campo->setFocus();
    };
    struct Caso {
        const char* nome;
        QString texto;
        bool encontrado;
    };
    // The first row has no blank between command and number and the second has one; both forms
    // must be understood.
    const Caso casos[] = {
        {"by card", QStringLiteral("/MP") + c.numero, true},
        {"by plate", QStringLiteral("/MP ") + placa, true},
        {"unknown card", QStringLiteral("/MP 9999999"), false},
        {"unknown plate", QStringLiteral("/MP ZZZ0000"), false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        docados.clear();
        Tfrm_main& j = abrir();
        presenter->textos.clear();
        digitar(caso.texto);
        if (caso.encontrado) {
            EXPECT_EQ(docados, std::vector<std::int64_t>{c.contratos[0]});
            EXPECT_EQ(paginaCentral()->objectName(), QStringLiteral("cxTabDadosMensalista"));
            // The docked form takes the place of the command panel, so the command box is out of
            // reach until the form closes.
            EXPECT_FALSE(filho<QWidget>("pnlComandos")->isVisible());
            EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Barra);
            ASSERT_NE(j.focusWidget(), nullptr);
            EXPECT_EQ(j.focusWidget()->objectName(), QStringLiteral("edtDocado"));
            // Esc in the docked form closes it and leads back to the command box, ready for typing.
            QTest::keyClick(j.focusWidget(), Qt::Key_Escape);
            EXPECT_TRUE(filho<QWidget>("pnlComandos")->isVisible());
            EXPECT_EQ(paginaCentral()->objectName(), QStringLiteral("cxTabMain"));
            EXPECT_EQ(j.focusWidget(), filho<QLineEdit>("cxEdtComando"));
            EXPECT_TRUE(filho<QLineEdit>("cxEdtComando")->isEnabled());
            EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
        } else {
            EXPECT_TRUE(docados.empty());
            EXPECT_EQ(presenter->textos, QStringList{Tfrm_main::kMsgMensalistaNaoLocalizado});
            EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
        }
        // Looking up a contract is not an entry, even when the plate belongs to it.
        EXPECT_EQ(movtos(QStringLiteral("DE_PLACA"), placa), 0);
    }
}

// The patio page: settled vehicles leave from it with the gate, once; the reprint and the
// list go to the printer.
TEST_F(FrmMainTest, PatioPageReleasesASettledVehicleOnceAndPrints)
{
    abrirCaixa();
    qv::test::ReceptorTcp gate;
    usarServidorAcesso(gate.porta());
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", false);
    setParametroFlag("FL_USA_MARCAMODELO", false);
    setParametroFlag("FL_USA_COR_VEICULO", true);
    // Local version that hides the fixture's function of the same name: it takes a plate and a
    // situation and gives the row a remark, which the reprinted ticket must show.
    const auto novoMovto = [](const QString& placa, const char* situacao) {
        const QString handle = db().getGenerator(QStringLiteral("VORAN_MOVTO"));
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                                "FK_EMPRESA, FK_CATEGORIA, TX_OBSERVACAO) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), :P, "
                                "current_timestamp, :SIT, 0, 'i000000000000000000000001', 'i000000000000000000000001', "
                                "'RISCO NA PORTA')"),
                 {{QStringLiteral("H"), handle}, {QStringLiteral("P"), placa}, {QStringLiteral("SIT"), QString::fromLatin1(situacao)}});
        return handle;
    };
    const QString baixada = novaPlaca();
    const QString aberta = novaPlaca();
    const QString outraTerminal = novaPlaca();
    // Situation 4 is the settled one, which may be released; situation 1 is still open and may
    // not.
    const QString hBaixada = novoMovto(baixada, "i000000000000000000000004");
    novoMovto(aberta, "i000000000000000000000001");
    const QString hOutra = novoMovto(outraTerminal, "i000000000000000000000004");

    TPatioPagina* patio = nullptr;
    lancadores.patio = [&patio] { patio->atualizarPatio(); };
    Tfrm_main& j = abrir();
    patio = new TPatioPagina(j, TDependenciasPatio{db(), *parametros});
    auto* btnPatio = filho<QPushButton>("btnPatio");
    ASSERT_TRUE(btnPatio->isEnabled());
    QTest::mouseClick(btnPatio, Qt::LeftButton);
    EXPECT_EQ(paginaCentral()->objectName(), QStringLiteral("cxTabPatio"));

    auto* grade = filho<QTableView>("cxGrdPatio");
    auto* liberar = filho<QPushButton>("btnRegistraSaidaLiberada");
    // Selects the row whose first column is the plate. The result doubles as a check on the grid:
    // false means that the plate is not listed.
    const auto selecionar = [grade](const QString& placa) {
        for (int i = 0; i < grade->model()->rowCount(); ++i)
            if (grade->model()->index(i, 0).data().toString() == placa) {
                grade->setCurrentIndex(grade->model()->index(i, 0));
                return true;
            }
        return false;
    };
    // The columns follow the parameters set above: makes and models off, colours on. The numbers
    // are positions in the model, so inserting a column there shifts them.
    EXPECT_TRUE(grade->isColumnHidden(3));   // make
    EXPECT_TRUE(grade->isColumnHidden(4));   // model
    EXPECT_FALSE(grade->isColumnHidden(5));  // colour
    EXPECT_TRUE(grade->isColumnHidden(7));   // category
    ASSERT_TRUE(selecionar(aberta));
    EXPECT_FALSE(liberar->isEnabled());
    ASSERT_TRUE(selecionar(baixada));
    EXPECT_TRUE(liberar->isEnabled());
    grab(QStringLiteral("fm_main_patio"));

    // The reprint concerns the selected row, the list the whole grid. The first job must therefore
    // hold the settled plate without the open one, and the second job all three plates.
    QTest::mouseClick(filho<QPushButton>("btnReimpressaoTicket"), Qt::LeftButton);
    QTest::mouseClick(filho<QPushButton>("btnRelPatio"), Qt::LeftButton);
    const auto trabalhos = impressora.trabalhos();
    ASSERT_EQ(trabalhos.size(), 2u);
    EXPECT_TRUE(trabalhos[0].contains("Placa: " + baixada.toLatin1())) << trabalhos[0].toStdString();
    EXPECT_TRUE(trabalhos[0].contains("Obs: RISCO NA PORTA"));
    EXPECT_FALSE(trabalhos[0].contains(aberta.toLatin1()));
    for (const QString& p : {baixada, aberta, outraTerminal}) EXPECT_TRUE(trabalhos[1].contains(p.toLatin1())) << p.toStdString();

    // Settlements that register the exit themselves leave nothing to release here.
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", true);
    // The refresh has to run after the flag changes, since the button is checked against the new
    // value.
    patio->atualizarPatio();
    EXPECT_FALSE(liberar->isEnabled());
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", false);
    patio->atualizarPatio();

    // The grid was loaded again twice, so the row is selected anew before the release.
    ASSERT_TRUE(selecionar(baixada));
    QTest::mouseClick(liberar, Qt::LeftButton);
    EXPECT_FALSE(valor(QStringLiteral("select DH_SAIDA from VORAN_MOVTO where HANDLE25 = :H"), {{QStringLiteral("H"), hBaixada}})
                     .isNull());
    EXPECT_EQ(gate.recebido(0), QByteArray("ACS-LIBERAR"));
    EXPECT_FALSE(selecionar(baixada));  // reloaded without it

    // Another terminal released this one while the grid still shows it: no second gate.
    ASSERT_TRUE(selecionar(outraTerminal));
    // Changed behind the page's back, with no refresh, so the grid still offers a vehicle that has
    // already left.
    executar(QStringLiteral("update VORAN_MOVTO set DH_SAIDA = current_timestamp where HANDLE25 = :H"),
             {{QStringLiteral("H"), hOutra}});
    QTest::mouseClick(liberar, Qt::LeftButton);
    // Waits up to half a second for a second gate message and expects none. The first one, at
    // index 0, came from the release above.
    EXPECT_TRUE(gate.recebido(1, std::chrono::milliseconds(500)).isEmpty());
    EXPECT_FALSE(selecionar(outraTerminal));
    EXPECT_TRUE(presenter->textos.isEmpty()) << presenter->textos.join(u'|').toStdString();
}

// A double click on a patio row opens the movement window on that movement, and the patio
// shows what the window changed once it closes.
TEST_F(FrmMainTest, PatioDoubleClickEditsTheRowsMovement)
{
    abrirCaixa();
    const QString placa = novaPlaca();
    const QString handle = db().getGenerator(QStringLiteral("VORAN_MOVTO"));
    executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                            "FK_EMPRESA, FK_CATEGORIA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), :P, current_timestamp, "
                            "'i000000000000000000000001', 0, 'i000000000000000000000001', 'i000000000000000000000001')"),
             {{QStringLiteral("H"), handle}, {QStringLiteral("P"), placa}});
    const QString corrigida = novaPlaca();
    QStringList editados;
    TPatioPagina* patio = nullptr;
    lancadores.patio = [&patio] { patio->atualizarPatio(); };
    // Plays the movement window: it notes which key it was opened with and changes the plate, so
    // that the refresh afterwards has something to show.
    lancadores.alterarMovimento = [&](const QString& h) {
        editados << h;
        executar(QStringLiteral("update VORAN_MOVTO set DE_PLACA = :P where HANDLE25 = :H"),
                 {{QStringLiteral("P"), corrigida}, {QStringLiteral("H"), h}});
    };
    Tfrm_main& j = abrir();
    patio = new TPatioPagina(j, TDependenciasPatio{db(), *parametros});
    QTest::mouseClick(filho<QPushButton>("btnPatio"), Qt::LeftButton);
    auto* grade = filho<QTableView>("cxGrdPatio");
    // Gives the row of a plate in the grid as it is now, or -1 when it is not listed; the row has
    // to be looked up again after a refresh.
    const auto linhaDa = [grade](const QString& p) {
        for (int i = 0; i < grade->model()->rowCount(); ++i)
            if (grade->model()->index(i, 0).data().toString() == p) return i;
        return -1;
    };
    const int linha = linhaDa(placa);
    ASSERT_GE(linha, 0);
    const QModelIndex celula = grade->model()->index(linha, 0);
    // A cell outside the visible part has no usable rectangle to click on, so it is scrolled into
    // view first.
    grade->scrollTo(celula);
    // Mouse events of an item view go to its viewport, and visualRect() is in that widget's
    // coordinates. The single click comes first, as with a real mouse, so that the view has the
    // cell as its pressed one when the double click arrives.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
    EXPECT_EQ(editados, QStringList{handle});
    // The old plate is gone and the new one is there without a call to refresh from the test, so
    // the page reloaded by itself when the window closed.
    EXPECT_EQ(linhaDa(placa), -1);
    EXPECT_GE(linhaDa(corrigida), 0);
    EXPECT_TRUE(presenter->textos.isEmpty()) << presenter->textos.join(u'|').toStdString();
}

}  // namespace
