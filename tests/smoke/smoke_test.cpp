// The real window programs end to end on a private X server: the login and one everyday
// operation typed as an operator would, the rows written checked, and a SIGTERM to end.
#include "core/un_password_hash.h"
#include "platform/fb/value.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/schema_model.h"
#include "tests/smoke/x_display.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

const QString kUsuario = QStringLiteral("ADMIN");
const QString kSenha = QStringLiteral("fumaca-42");

// A program installed over a fresh database, started on its own X server.
class ProgramaNoX {
public:
    explicit ProgramaNoX(const char* nome)
        : m_instalacao(qv::test::builtProgram(QLatin1String(nome)))
    {
        m_banco.banco().exec(QStringLiteral("update SEG_USUARIO set DE_SENHA = '%1' where NM_LOGIN = '%2'")
                                 .arg(hashSenha(kSenha), kUsuario));
        m_instalacao.writeDatabaseIni(m_banco.alvo(), qv::test::Credentials::fromEnvironment());
    }

    qv::test::TestInstallation& instalacao() { return m_instalacao; }
    qv::test::SchemaDatabase& banco() { return m_banco.banco(); }
    const qv::test::XDisplay& tela() const { return m_tela; }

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
    qv::test::BancoComSchema m_banco;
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
};

TEST_F(Fumaca, TerminalLogsInAndRegistersAVehicleEntryByPlate)
{
    ProgramaNoX programa("Quadrivo");
    programa.instalacao().writeConfig({QStringLiteral("[PRINT]"), QStringLiteral("MODELNAME=EPSON"),
                                       QStringLiteral("PORT=/dev/null")});
    // The operator's cash is open, as at the start of any shift.
    auto& banco = programa.banco();
    banco.exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                              "values (gen_id(GEN_FIN_CAIXA_ID, 1), 1, current_timestamp, 1)"));
    banco.exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, "
                              "SEG_USUARIO_ID, GEN_SITUACAO_ID) select gen_id(GEN_FIN_CAIXAOPERADOR_ID, 1), max(ID), "
                              "current_timestamp, 0, 1, 1 from FIN_CAIXA"));
    const QString placa = QStringLiteral("SMK1234");
    const QString movtos = QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = '%1' "
                                         "and SEG_USUARIO_ID_ENTRADA = 1").arg(placa);

    programa.iniciar();
    ASSERT_TRUE(programa.entrar()) << "no login window" << programa.relato();
    // The main window takes the plate in its command box, which has the focus.
    ASSERT_TRUE(programa.aguardarJanelaSeguinte()) << "no main window" << programa.relato();
    ASSERT_TRUE(programa.tela().type(placa.toLower()) && programa.tela().key(QStringLiteral("Return")));
    // The entry page opens on the default price table: Enter confirms it.
    ASSERT_TRUE(programa.tela().key(QStringLiteral("Return")));
    EXPECT_TRUE(qv::test::waitUntil([&] { return banco.count(movtos) == 1; }, 30s)) << programa.relato();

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

}  // namespace
