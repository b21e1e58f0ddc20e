// The real window programs end to end on a private X server: the terminal's whole first day
// from an empty database, and the administration program's login and one everyday operation,
// typed as an operator would, the rows written checked, and a SIGTERM to end.
#include "core/un_password_hash.h"
#include "platform/currency/currency.h"
#include "platform/fb/value.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/proxy_tcp.h"
#include "tests/support/receptor_tcp.h"
#include "tests/support/schema_model.h"
#include "tests/smoke/x_display.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString kUsuario = QStringLiteral("ADMIN");
const QString kSenha = QStringLiteral("fumaca-42");
// Inside "Fechar caixa", the first button of the closing screen's top bar.
const QPoint kBotaoFecharCaixa(44, 52);

// A program installed over a fresh database, started on its own X server. The database has
// the schema with the password above, or is empty for the program to build it.
class ProgramaNoX {
public:
    enum class Banco { ComSchema, Vazio };

    explicit ProgramaNoX(const char* nome, Banco banco = Banco::ComSchema)
        : m_instalacao(qv::test::builtProgram(QLatin1String(nome)))
    {
        if (banco == Banco::ComSchema) {
            m_comSchema = std::make_unique<qv::test::BancoComSchema>();
            m_comSchema->banco().exec(QStringLiteral("update SEG_USUARIO set DE_SENHA = '%1' where NM_LOGIN = '%2'")
                                          .arg(hashSenha(kSenha), kUsuario));
        } else {
            m_vazio = std::make_unique<qv::test::SchemaDatabase>();
        }
        m_instalacao.writeDatabaseIni(banco == Banco::ComSchema ? m_comSchema->alvo() : m_vazio->alvo(),
                                      qv::test::Credentials::fromEnvironment());
    }

    qv::test::TestInstallation& instalacao() { return m_instalacao; }
    qv::test::SchemaDatabase& banco() { return m_comSchema ? m_comSchema->banco() : *m_vazio; }
    const qv::test::XDisplay& tela() const { return m_tela; }
    // The window that had the focus last.
    const QString& janela() const { return m_janela; }

    void iniciar()
    {
        QProcessEnvironment ambiente;
        ambiente.insert(QStringLiteral("DISPLAY"), m_tela.name());
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // A machine without the Brazilian locale: the programs set it themselves.
        ambiente.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        m_processo = std::make_unique<qv::test::DaemonProcess>(m_instalacao, QStringList{}, ambiente);
    }
    qv::test::DaemonProcess& processo() { return *m_processo; }

    // What a failure report needs: the program's output and its log.
    std::string relato()
    {
        return "\n--- output:\n" + (m_processo ? m_processo->output().toStdString() : std::string()) +
               "\n--- log:\n" + m_instalacao.logText().toStdString();
    }

    // Waits for the login dialog, types the user and the password; false when it did not
    // show within the limit.
    bool entrar()
    {
        return aguardarJanelaSeguinte() && m_tela.type(kUsuario) && m_tela.key(QStringLiteral("Tab")) &&
               m_tela.type(kSenha) && m_tela.key(QStringLiteral("Return"));
    }

    // Waits for the program to settle with the input focus on a window of its own other than
    // the last one: the login dialog, then the main window. A window closing leaves the
    // focus nowhere: the one window left then gets it.
    bool aguardarJanelaSeguinte()
    {
        return qv::test::waitUntil(
            [&] {
                if (!aguardarSossego()) return false;
                const QStringList janelas = m_tela.windows(m_processo->pid());
                QString seguinte = m_tela.focusedWindow();
                if (!janelas.contains(seguinte) || seguinte == m_janela) {
                    if (m_janela.isEmpty() || janelas.contains(m_janela) || janelas.size() != 1) return false;
                    seguinte = janelas.first();
                    if (!m_tela.focus(seguinte)) return false;
                }
                m_janela = seguinte;
                return true;
            },
            120s);
    }

    // The program waits on its event loop: no CPU used for half a second. Keys typed
    // before that may land before the window takes them.
    bool aguardarSossego()
    {
        return qv::test::waitUntil([&] { return qv::test::processIdle(m_processo->pid(), 500ms); }, 60s);
    }

    // Keys by their X names, in order; false at the first that could not be sent.
    bool teclas(std::initializer_list<const char*> nomes) const
    {
        for (const char* nome : nomes)
            if (!m_tela.key(QLatin1String(nome))) return false;
        return true;
    }

    // After the login with no register open: the question, Enter for "Sim", and the opening
    // form with 0,00. Empty, or what did not come.
    QString abrirCaixaComZero()
    {
        if (!aguardarJanelaSeguinte()) return QStringLiteral("no register question");
        if (!teclas({"Return"})) return QStringLiteral("keys not sent");
        if (!aguardarJanelaSeguinte()) return QStringLiteral("no register opening form");
        if (!teclas({"ctrl+a"}) || !m_tela.type(QStringLiteral("0,00")) || !teclas({"Return"}))
            return QStringLiteral("keys not sent");
        return {};
    }

    // Started, logged in, the register opened with 0,00 and the main window up. Empty, or what
    // did not come.
    QString iniciarComCaixaAberto()
    {
        iniciar();
        if (!entrar()) return QStringLiteral("no login window");
        if (QString falta = abrirCaixaComZero(); !falta.isEmpty()) return falta;
        if (!aguardarJanelaSeguinte()) return QStringLiteral("no main window");
        return {};
    }

    // SIGTERM ends the program cleanly within a few seconds.
    void encerrar()
    {
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_EQ(m_processo->terminate(5s), 0) << relato();
        EXPECT_LT(relogio.elapsed(), 5000);
    }

private:
    qv::test::XDisplay m_tela;
    std::unique_ptr<qv::test::BancoComSchema> m_comSchema;
    std::unique_ptr<qv::test::SchemaDatabase> m_vazio;
    qv::test::TestInstallation m_instalacao;
    std::unique_ptr<qv::test::DaemonProcess> m_processo;
    QString m_janela;
};

class Fumaca : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString faltam = qv::test::missingXTools();
        if (!faltam.isEmpty()) GTEST_SKIP() << "missing " << faltam.toStdString() << ": install xvfb and xdotool";
    }

    // A new installation's terminal started, the administrator logged in and the register opened
    // with 0,00 (the question, Enter for "Sim", the opening form): the main window has the focus.
    static void iniciarPrimeiroDia(ProgramaNoX& programa)
    {
        programa.instalacao().writeConfig({QStringLiteral("[PRINT]"), QStringLiteral("MODELNAME=TEXTO"),
                                           QStringLiteral("[USER]"), QStringLiteral("SENHAADMIN=") + kSenha});
        ASSERT_EQ(programa.iniciarComCaixaAberto(), QString()) << programa.relato();
        const QString registro = QStringLiteral("select count(*) from FIN_CAIXAOPERADOR where SEG_USUARIO_ID = 1 "
                                                "and VL_ABERTURA = 0 and DH_FECHAMENTO is null");
        ASSERT_TRUE(qv::test::waitUntil([&] { return programa.banco().count(registro) == 1; }, 30s))
            << programa.relato();
    }
};

// The terminal's first day at a new installation, all by keyboard but for the closing
// screen's button: the program builds its empty database, the administrator logs in with the
// installation's initial password, opens the register with 0,00, lets a car in by its plate,
// takes its first payment in cash with change and closes the register.
TEST_F(Fumaca, TerminalRunsTheFirstDayOfANewInstallation)
{
    ProgramaNoX programa("Quadrivo", ProgramaNoX::Banco::Vazio);
    auto& banco = programa.banco();
    const auto& tela = programa.tela();
    const auto teclas = [&programa](std::initializer_list<const char*> nomes) { return programa.teclas(nomes); };
    const QString impressora = programa.instalacao().root() + QStringLiteral("/LOG/log_impressora.txt");
    const auto impresso = [&impressora] {
        QFile arquivo(impressora);
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll()).remove(u'\r') : QString();
    };
    const QString placa = QStringLiteral("ABC1D23");

    ASSERT_NO_FATAL_FAILURE(iniciarPrimeiroDia(programa));
    // The main window covers the screen, with the focus in its command box.
    const QRect principal = tela.geometry(programa.janela());
    EXPECT_EQ(principal, QRect(QPoint(0, 0), tela.screenSize()))
        << principal.x() << "," << principal.y() << " " << principal.width() << "x" << principal.height();

    // Entry: the plate, Enter; the entry page opens on the default price table: Enter.
    ASSERT_TRUE(tela.type(placa.toLower()) && teclas({"Return", "Return"}));
    const QString entrada = QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = '%1' and "
                                           "SEG_USUARIO_ID_ENTRADA = 1 and DH_SAIDA is null").arg(placa);
    ASSERT_TRUE(qv::test::waitUntil([&] { return banco.count(entrada) == 1; }, 30s)) << programa.relato();
    // The ticket, the first of the installation.
    EXPECT_TRUE(qv::test::waitUntil([&] { return impresso().contains(QStringLiteral("     Placa: ") + placa); }, 10s))
        << impresso().toStdString();
    EXPECT_TRUE(impresso().contains(QStringLiteral("  Cupom Nr: 1\n"))) << impresso().toStdString();

    // Eleven minutes later the same plate leaves: 3,00 on the seeded table, 20,00 in cash.
    banco.exec(QStringLiteral("update VORAN_MOVTO set DH_ENTRADA = dateadd(-11 minute to DH_ENTRADA) "
                              "where DE_PLACA = '%1'").arg(placa));
    ASSERT_TRUE(programa.aguardarSossego());
    // Plate and Enter; Enter past the agreement and the payment method; the amount, Enter,
    // and Enter on BAIXAR, which has the focus once the payment covers the total.
    ASSERT_TRUE(tela.type(placa) && teclas({"Return", "Return", "Return"}));
    ASSERT_TRUE(tela.type(QStringLiteral("20,00")) && teclas({"Return", "Return"}));
    const QString fechado = QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = '%1' and "
                                           "FK_SITUACAO = 'i000000000000000000000004'").arg(placa);
    ASSERT_TRUE(qv::test::waitUntil([&] { return banco.count(fechado) == 1; }, 30s)) << programa.relato();

    const auto movto = banco.rows(QStringLiteral("select m.VL_PAGO, m.FIN_MOVTO_ID, m.FIN_CAIXAOPERADOR_ID, c.VL_ABERTURA, "
                                                 "m.DH_SAIDA from VORAN_MOVTO m join FIN_CAIXAOPERADOR c on "
                                                 "c.ID = m.FIN_CAIXAOPERADOR_ID where m.DE_PLACA = '%1'").arg(placa));
    ASSERT_EQ(movto.size(), 1u);
    EXPECT_EQ(movto[0][0].asCurrency(), qv::Currency::fromCents(300));
    EXPECT_EQ(movto[0][3].asCurrency(), qv::Currency());
    EXPECT_FALSE(movto[0][4].isNull());
    const QString fin = QString::number(movto[0][1].asInt64());
    const auto financeiro = banco.rows(QStringLiteral("select VL_MOVTO, GEN_SIT_LANC, TP_LANCAMENTO, FIN_CAIXAOPERADOR_ID "
                                                      "from FIN_MOVTO where ID = %1").arg(fin));
    ASSERT_EQ(financeiro.size(), 1u);
    EXPECT_EQ(financeiro[0][0].asCurrency(), qv::Currency::fromCents(300));
    EXPECT_EQ(financeiro[0][1].asInt64(), 102);
    EXPECT_EQ(financeiro[0][2].asInt64(), 1);
    EXPECT_EQ(financeiro[0][3].asInt64(), movto[0][2].asInt64());
    const auto rateio = banco.rows(QStringLiteral("select VL_RATEIO, FIN_PLCONTA_ID from FIN_MOVTO_RATEIO "
                                                  "where FIN_MOVTO_ID = %1").arg(fin));
    ASSERT_EQ(rateio.size(), 1u);
    EXPECT_EQ(rateio[0][0].asCurrency(), qv::Currency::fromCents(300));
    EXPECT_FALSE(rateio[0][1].isNull());
    const auto baixas = banco.rows(QStringLiteral("select FIN_FORMA_PGTO_ID, VL_BAIXA from FIN_MOVTO_BAIXA "
                                                  "where FIN_MOVTO_ID = %1").arg(fin));
    ASSERT_EQ(baixas.size(), 1u);
    EXPECT_EQ(baixas[0][0].asInt64(), 1);
    EXPECT_EQ(baixas[0][1].asCurrency(), qv::Currency::fromCents(300));
    const auto faturamento = banco.rows(QStringLiteral("select i.VL_ITEM, i.QT_ITEM from FAT_MOVTO_FIN f join FAT_MOVTO_ITEM i "
                                                       "on i.FAT_MOVTO_ID = f.FAT_MOVTO_ID where f.FIN_MOVTO_ID = %1").arg(fin));
    ASSERT_EQ(faturamento.size(), 1u);
    EXPECT_EQ(faturamento[0][0].asCurrency(), qv::Currency::fromCents(300));
    EXPECT_EQ(faturamento[0][1].asInt64(), 1);
    // The receipt, amounts padded to 10 columns.
    EXPECT_TRUE(qv::test::waitUntil([&] { return impresso().contains(QStringLiteral("      Troco: R$      17,00")); }, 10s))
        << impresso().toStdString();
    const QString recibo = impresso();
    EXPECT_TRUE(recibo.contains(QStringLiteral("      Total: R$       3,00"))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("   Dinheiro: R$       3,00"))) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("      Placa: ") + placa)) << recibo.toStdString();

    // The register closed from its closing screen: F3 for the menu; from the command box Tab
    // passes "OK", "Voltar", "Pessoa", "Mensalista", "Bloqueio" and "Movimento" to reach
    // "Caixa" ("Abrir Caixa" is off with the register open); Space. "Fechar caixa" leads the
    // screen's top bar and takes no focus: a click; Enter answers "Sim".
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(teclas({"F3", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no closing screen" << programa.relato();
    ASSERT_TRUE(tela.click(programa.janela(), kBotaoFecharCaixa));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no closing question" << programa.relato();
    ASSERT_TRUE(teclas({"Return"}));
    const QString fechamento = QStringLiteral("select count(*) from FIN_CAIXAOPERADOR where ID = %1 and "
                                              "DH_FECHAMENTO is not null and VL_FECHAMENTO = 3").arg(movto[0][2].asInt64());
    EXPECT_TRUE(qv::test::waitUntil([&] { return banco.count(fechamento) == 1; }, 30s)) << programa.relato();

    programa.encerrar();
}

// A network printer that takes the connection and never reads, at a paid exit: the exit is
// settled once, the gate command is out while the printer's message is still on screen, the
// message comes within seconds and the log holds the cause.
TEST_F(Fumaca, TerminalPaidExitWithASilentPrinterOpensTheGateAndTellsTheReceipt)
{
    qv::test::ReceptorTcp impressora(false);
    qv::test::ReceptorTcp gate;
    ProgramaNoX programa("Quadrivo");
    const QString porta = QStringLiteral("tcp:127.0.0.1:%1").arg(impressora.porta());
    programa.instalacao().writeConfig({QStringLiteral("[PRINT]"), QStringLiteral("MODELNAME=EPSON"), QStringLiteral("PORT=") + porta,
                                       QStringLiteral("[SVRACESSO]"), QStringLiteral("ACESSA=TRUE"),
                                       QStringLiteral("HOST=127.0.0.1"), QStringLiteral("PORTA=%1").arg(gate.porta())});
    auto& banco = programa.banco();
    const auto& tela = programa.tela();
    const auto teclas = [&programa](std::initializer_list<const char*> nomes) { return programa.teclas(nomes); };
    const QString naoRespondeu = QStringLiteral("Erro ao imprimir (%1): a impressora não respondeu.").arg(porta);
    const QString placa = QStringLiteral("SIL1E23");

    ASSERT_EQ(programa.iniciarComCaixaAberto(), QString()) << programa.relato();

    // The entry's ticket does not print either: its message, Enter.
    ASSERT_TRUE(tela.type(placa) && teclas({"Return", "Return"}));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no message for the ticket" << programa.relato();
    const std::size_t gatesDaEntrada = gate.recebido(0, 3s).isEmpty() ? 0 : 1;
    ASSERT_TRUE(teclas({"Return"}));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "the main window did not come back" << programa.relato();

    banco.exec(QStringLiteral("update VORAN_MOVTO set DH_ENTRADA = dateadd(-11 minute to DH_ENTRADA) "
                              "where DE_PLACA = '%1'").arg(placa));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(tela.type(placa) && teclas({"Return", "Return", "Return"}));
    ASSERT_TRUE(tela.type(QStringLiteral("20,00")));
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(teclas({"Return", "Return"}));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no message for the receipt" << programa.relato();
    EXPECT_LT(relogio.elapsed(), 10000) << "the message waits on nothing but the printer's answer limit";

    // The message is on screen: the exit is settled once and the gate command already went.
    const QString fechado = QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = '%1' and "
                                           "FK_SITUACAO = 'i000000000000000000000004'").arg(placa);
    EXPECT_EQ(banco.count(fechado), 1);
    EXPECT_EQ(banco.count(QStringLiteral("select count(*) from FIN_MOVTO f join VORAN_MOVTO v on v.FIN_MOVTO_ID = f.ID "
                                         "where v.DE_PLACA = '%1'").arg(placa)), 1);
    EXPECT_EQ(gate.recebido(gatesDaEntrada, 3s), QByteArray("ACS-LIBERAR")) << programa.relato();
    EXPECT_EQ(programa.instalacao().logText().count(naoRespondeu), 2) << programa.relato();

    ASSERT_TRUE(teclas({"Return"}));
    ASSERT_TRUE(programa.aguardarSossego());
    EXPECT_TRUE(programa.processo().running()) << programa.relato();
    programa.encerrar();
}

// Typed at the real terminal: a plate with a blank before it opens one stay and, typed so
// again, finds it; an apportionment's "Valor" typed "1.000,00" is kept as 1.000,00.
TEST_F(Fumaca, TerminalKeepsAPlateWithoutItsBlankAndAnApportionmentAsTyped)
{
    ProgramaNoX programa("Quadrivo");
    programa.instalacao().writeConfig({QStringLiteral("[PRINT]"), QStringLiteral("MODELNAME=TEXTO")});
    auto& banco = programa.banco();
    const auto& tela = programa.tela();
    const auto teclas = [&programa](std::initializer_list<const char*> nomes) { return programa.teclas(nomes); };

    ASSERT_EQ(programa.iniciarComCaixaAberto(), QString()) << programa.relato();

    // The plate with a blank before it, Enter, and Enter on the default price table.
    ASSERT_TRUE(tela.type(QStringLiteral(" abc1d23")) && teclas({"Return", "Return"}));
    const QString estadia = QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = 'ABC1D23' and DH_SAIDA is null");
    ASSERT_TRUE(qv::test::waitUntil([&] { return banco.count(estadia) == 1; }, 30s)) << programa.relato();
    // Typed so again it reaches that stay's exit (where Enter passes the agreement box) and
    // never a second entry; Esc gives the exit up.
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(tela.type(QStringLiteral(" ABC1D23")) && teclas({"Return"}));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(teclas({"Return"}));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(teclas({"Escape"}));
    ASSERT_TRUE(programa.aguardarSossego());
    EXPECT_EQ(banco.count(QStringLiteral("select count(*) from VORAN_MOVTO")), 1) << programa.relato();
    EXPECT_EQ(banco.count(estadia), 1);

    // F3 for the menu; from the command box Tab passes "OK", "Voltar", "Pessoa", "Mensalista",
    // "Bloqueio", "Movimento", "Caixa" and "Caixa Geral" to reach "Lançamento"; Space.
    ASSERT_TRUE(teclas({"F3", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no cash entry window" << programa.relato();
    // F10 a new entry, its description, F6: the save asks for its first apportionment.
    ASSERT_TRUE(teclas({"F10"}));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(tela.type(QStringLiteral("RATEIO FUMACA")) && teclas({"F6"}));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no apportionment window" << programa.relato();
    // The account by the start of its text, Tab, the value as operators write it, Enter.
    ASSERT_TRUE(tela.type(QStringLiteral("1.1.4")) && teclas({"Tab"}));
    ASSERT_TRUE(tela.type(QStringLiteral("1.000,00")) && teclas({"Return"}));
    const QString rateio = QStringLiteral("select count(*) from FIN_MOVTO_RATEIO r join FIN_MOVTO m on m.ID = r.FIN_MOVTO_ID "
                                          "where m.DE_HISTORICO = 'RATEIO FUMACA' and r.VL_RATEIO = 1000.00 "
                                          "and m.VL_MOVTO = 1000.00");
    EXPECT_TRUE(qv::test::waitUntil([&] { return banco.count(rateio) == 1; }, 30s))
        << banco.count(QStringLiteral("select count(*) from FIN_MOVTO_RATEIO")) << programa.relato();

    programa.encerrar();
}

// An operator who may only view movements: F10 in the movement window is refused, and once
// the box is answered the window has the keys again: F6 does nothing, Esc closes it.
TEST_F(Fumaca, TerminalMovementWindowClosesWithEscAfterARefusal)
{
    ProgramaNoX programa("Quadrivo");
    programa.instalacao().writeConfig({QStringLiteral("[PRINT]"), QStringLiteral("MODELNAME=TEXTO")});
    auto& banco = programa.banco();
    // The administrator's profile keeps only the right to view movements.
    banco.exec(QStringLiteral("delete from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = 1 and SEG_TELA_FUNCAO_ID in "
                              "(select ID from SEG_TELA_FUNCAO where NM_SIGLA_FUNCAO in "
                              "('FN_CAD_VORAN_MOVTO_NOVO', 'FN_CAD_VORAN_MOVTO_ALTERAR', 'FN_CAD_VORAN_MOVTO_EXCLUIR'))"));
    const auto& tela = programa.tela();
    const auto teclas = [&programa](std::initializer_list<const char*> nomes) { return programa.teclas(nomes); };

    ASSERT_EQ(programa.iniciarComCaixaAberto(), QString()) << programa.relato();
    const QString principal = programa.janela();

    // F3 for the menu; Tab passes "OK", "Voltar", "Pessoa", "Mensalista" and "Bloqueio" to
    // reach "Movimento"; Space.
    ASSERT_TRUE(teclas({"F3", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no movement window" << programa.relato();
    const QString movimento = programa.janela();
    ASSERT_NE(movimento, principal);
    ASSERT_TRUE(teclas({"F10"}));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no refusal" << programa.relato();
    ASSERT_TRUE(teclas({"Return"}));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(teclas({"F6"}));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(teclas({"Escape"}));
    EXPECT_TRUE(qv::test::waitUntil([&] { return !tela.windows(programa.processo().pid()).contains(movimento); }, 10s))
        << "the movement window stayed open" << programa.relato();
    EXPECT_EQ(banco.count(QStringLiteral("select count(*) from VORAN_MOVTO")), 0);

    programa.encerrar();
}

TEST_F(Fumaca, AdministrationLogsInAndRegistersAVehicleColourThroughTheMenu)
{
    ProgramaNoX programa("QuadrivoADM");
    auto& banco = programa.banco();
    const QString cores = QStringLiteral("select count(*) from GEN_COR where NM_COR = 'GRAFITE FUMACA'");
    ASSERT_EQ(banco.count(cores), 0);

    programa.iniciar();
    ASSERT_TRUE(programa.entrar()) << "no login window" << programa.relato();
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no main window" << programa.relato();
    // Alt takes the menu bar; Utilitários > Outros > Genéricos > Cor de veículo.
    for (const char* tecla : {"alt", "Left", "Left", "Down", "Down", "Down", "Down", "Right", "Down", "Right", "Return"})
        ASSERT_TRUE(programa.tela().key(QLatin1String(tecla)));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no registration window" << programa.relato();
    // F10 a new record, the description, F6 saves.
    ASSERT_TRUE(programa.tela().key(QStringLiteral("F10")));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(programa.tela().type(QStringLiteral("GRAFITE FUMACA")) && programa.tela().key(QStringLiteral("F6")));
    EXPECT_TRUE(qv::test::waitUntil([&] { return banco.count(cores) == 1; }, 30s)) << programa.relato();

    programa.encerrar();
}

TEST_F(Fumaca, AdministrationStaysUpWhenItsConnectionIsKilledUnderAPriceTableSave)
{
    ProgramaNoX programa("QuadrivoADM");
    auto& banco = programa.banco();
    const QString tabelas = QStringLiteral("select count(*) from VORAN_TABELAPRECO where DE_TABELAPRECO = 'TABELA FUMACA'");

    programa.iniciar();
    ASSERT_TRUE(programa.entrar()) << "no login window" << programa.relato();
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no main window" << programa.relato();
    // Estacionamento > Cadastro > Tabelas de preço.
    for (const char* tecla : {"alt", "Right", "Right", "Right", "Down", "Right", "Down", "Down", "Down", "Return"})
        ASSERT_TRUE(programa.tela().key(QLatin1String(tecla)));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no price table window" << programa.relato();
    ASSERT_TRUE(programa.tela().key(QStringLiteral("F10")));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(programa.tela().type(QStringLiteral("TABELA FUMACA")));
    ASSERT_TRUE(programa.aguardarSossego());

    const QString janelaTabela = programa.tela().focusedWindow();

    // The program's attachment goes, as when the server restarts; then Salvar (F6).
    banco.exec(QStringLiteral("delete from MON$ATTACHMENTS where MON$REMOTE_PID = %1").arg(programa.processo().pid()));
    ASSERT_TRUE(programa.tela().key(QStringLiteral("F6")));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no message" << programa.relato();
    EXPECT_TRUE(programa.processo().running()) << programa.relato();
    EXPECT_TRUE(programa.instalacao().logText().contains(QStringLiteral("Conexão com o banco de dados perdida")))
        << programa.relato();
    EXPECT_EQ(banco.count(tabelas), 0);

    // The box closed, the same typed table saves on the connection made again.
    // With no window manager the focus goes nowhere when the box closes: it is given back.
    ASSERT_TRUE(programa.tela().key(QStringLiteral("Return")));
    ASSERT_TRUE(programa.aguardarSossego());
    ASSERT_TRUE(programa.tela().focus(janelaTabela)) << "the price table window went" << programa.relato();
    ASSERT_TRUE(programa.tela().key(QStringLiteral("F6")));
    EXPECT_TRUE(qv::test::waitUntil([&] { return banco.count(tabelas) == 1; }, 30s)) << programa.relato();
    EXPECT_TRUE(programa.processo().running()) << programa.relato();

    programa.encerrar();
}

// The database server goes silent (a pulled cable) as the operator lets a car in: the window
// says so in Portuguese within seconds instead of freezing for the silence's length, and once
// the server answers again the same entry goes through, with no restart.
TEST_F(Fumaca, TerminalTellsOfASilentDatabaseServerAndTakesTheEntryOnceItAnswers)
{
    ProgramaNoX programa("Quadrivo", ProgramaNoX::Banco::Vazio);
    qv::test::ProxyTcp proxy;
    programa.instalacao().writeDatabaseIni(proxy.alvo(programa.banco().alvo()), qv::test::Credentials::fromEnvironment());
    auto& banco = programa.banco();
    const auto& tela = programa.tela();
    const QString placa = QStringLiteral("SIL3N40");
    const QString entrada = QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = '%1'").arg(placa);
    ASSERT_NO_FATAL_FAILURE(iniciarPrimeiroDia(programa));
    const QString principal = programa.janela();
    ASSERT_TRUE(programa.aguardarSossego());

    proxy.silenciar();
    QElapsedTimer silencio;
    silencio.start();
    ASSERT_TRUE(tela.type(placa) && tela.key(QStringLiteral("Return")));
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no message" << programa.relato();
    // Nominally the watchdog's two limits and one connect timeout; room for a loaded machine.
    EXPECT_LT(silencio.elapsed(), 20000) << programa.relato();
    // The reconnection failed too, so the box says the database cannot be reached.
    const QString log = programa.instalacao().logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Conexão com o banco de dados perdida"))) << programa.relato();
    EXPECT_TRUE(log.contains(QStringLiteral("Não foi possível conectar novamente ao banco de dados."))) << programa.relato();
    EXPECT_TRUE(programa.processo().running()) << programa.relato();

    std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(0, 40000 - silencio.elapsed())));
    proxy.retomar();
    EXPECT_EQ(banco.count(entrada), 0);

    // The box closed, the plate again. With no window manager the focus is given back. The
    // first operation after a failed reconnect attaches again and asks for a repeat, unless a
    // timer has attached meanwhile.
    const auto digitarPlaca = [&] {
        return tela.key(QStringLiteral("Return")) && programa.aguardarSossego() && tela.focus(principal)
               && tela.type(placa) && tela.key(QStringLiteral("Return")) && programa.aguardarSossego();
    };
    ASSERT_TRUE(digitarPlaca());
    if (tela.focusedWindow() != principal) {
        ASSERT_TRUE(digitarPlaca());
    }
    // The entry page opens on the default price table: Enter.
    ASSERT_TRUE(tela.key(QStringLiteral("Return")));
    EXPECT_TRUE(qv::test::waitUntil([&] { return banco.count(entrada) == 1; }, 30s)) << programa.relato();
    EXPECT_TRUE(programa.processo().running()) << programa.relato();

    programa.encerrar();
}

}  // namespace
