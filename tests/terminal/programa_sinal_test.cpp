// The window programs run as child processes in a throw-away installation, ended by a signal
// where they stand.
#include "core/un_QVFSegSistema.h"
#include "core/un_password_hash.h"
#include "schema/schema_start.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/schema_model.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QString kSenhaClara = QStringLiteral("clara-123");

void gravar(const QString& caminho, const QByteArray& texto, QFile::Permissions permissoes)
{
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(texto);
    arquivo.close();
    ASSERT_TRUE(QFile::setPermissions(caminho, permissoes));
}

// An automatic-login file open to others is refused with a log entry, right before the
// login dialog opens: the entry tells that the program reached its login.
void loginAutomaticoRecusado(const qv::test::TestInstallation& instalacao)
{
    gravar(instalacao.confFolder() + QStringLiteral("/autologin.ini"), "[AUTOLOGIN]\r\nUSUARIO=ADMIN\r\nSENHA=x\r\n",
           QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

bool chegouAoLogin(const qv::test::TestInstallation& instalacao)
{
    return instalacao.logText().contains(QStringLiteral("Login automático ignorado"));
}

// Whether the process used no CPU for a whole second: it waits on a dialog.
bool parado(qint64 pid)
{
    return qv::test::processIdle(pid, 1s);
}

enum class Etapa { AvisoNoInicio, Login, JanelaPrincipal };

struct Caso {
    const char* nome;
    const char* programa;
    Etapa etapa;
    int sinal;
};

void PrintTo(const Caso& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

class ProgramaSinal : public ::testing::TestWithParam<Caso> {};

TEST_P(ProgramaSinal, EndsWithinFiveSecondsWhereItStands)
{
    const Caso& caso = GetParam();
    const QString programa = qv::test::builtProgram(QString::fromLatin1(caso.programa));
    ASSERT_TRUE(QFileInfo(programa).isExecutable()) << "build it first: " << programa.toStdString();
    qv::test::TestInstallation instalacao(programa);
    std::unique_ptr<qv::test::BancoComSchema> banco;
    std::function<bool()> chegou;
    switch (caso.etapa) {
    case Etapa::AvisoNoInicio:
        // Without "CONFIG.INI" a box tells so before anything else happens.
        ASSERT_TRUE(QFile::remove(instalacao.confFolder() + QStringLiteral("/CONFIG.INI")));
        break;
    case Etapa::Login:
        banco = std::make_unique<qv::test::BancoComSchema>();
        loginAutomaticoRecusado(instalacao);
        chegou = [&] { return chegouAoLogin(instalacao); };
        break;
    case Etapa::JanelaPrincipal:
        banco = std::make_unique<qv::test::BancoComSchema>();
        // A password still in the clear is hashed by the login that verifies it: the
        // hash tells that the login went through and the main window comes next.
        banco->banco().exec(QStringLiteral("update SEG_USUARIO set DE_SENHA = '%1' where NM_LOGIN = 'ADMIN'").arg(kSenhaClara));
        gravar(instalacao.confFolder() + QStringLiteral("/autologin.ini"),
               "[AUTOLOGIN]\r\nUSUARIO=ADMIN\r\nSENHA=" + kSenhaClara.toLatin1() + "\r\n",
               QFile::ReadOwner | QFile::WriteOwner);
        chegou = [&] {
            const auto senha =
                banco->banco().scalar(QStringLiteral("select DE_SENHA from SEG_USUARIO where NM_LOGIN = 'ADMIN'"));
            return senha && ehSenhaHash(senha->asString());
        };
        break;
    }
    if (banco) instalacao.writeDatabaseIni(banco->alvo(), qv::test::Credentials::fromEnvironment());

    QProcessEnvironment ambiente;
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    qv::test::DaemonProcess processo(instalacao, {}, ambiente);
    if (chegou) {
        ASSERT_TRUE(qv::test::waitUntil(chegou, 120s)) << processo.output().toStdString() << instalacao.logText().toStdString();
    }
    // Settled in its dialog or window.
    ASSERT_TRUE(qv::test::waitUntil([&] { return parado(processo.pid()); }, 30s));
    ASSERT_TRUE(processo.running());

    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(processo.terminate(5s, caso.sinal), 0) << processo.output().toStdString();
    EXPECT_LT(relogio.elapsed(), 5000);
    // The database client's own handler would have cut the attachment off instead.
    EXPECT_FALSE(instalacao.logText().contains(QStringLiteral("shutdown"), Qt::CaseInsensitive))
        << instalacao.logText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programas, ProgramaSinal,
    ::testing::Values(Caso{"TerminalAvisoSigterm", "Quadrivo", Etapa::AvisoNoInicio, SIGTERM},
                      Caso{"TerminalLoginSigterm", "Quadrivo", Etapa::Login, SIGTERM},
                      Caso{"TerminalJanelaSigterm", "Quadrivo", Etapa::JanelaPrincipal, SIGTERM},
                      Caso{"TerminalJanelaSigint", "Quadrivo", Etapa::JanelaPrincipal, SIGINT},
                      Caso{"AdmAvisoSigint", "QuadrivoADM", Etapa::AvisoNoInicio, SIGINT},
                      Caso{"AdmLoginSigterm", "QuadrivoADM", Etapa::Login, SIGTERM},
                      Caso{"AdmLoginSigint", "QuadrivoADM", Etapa::Login, SIGINT},
                      Caso{"AdmJanelaSigterm", "QuadrivoADM", Etapa::JanelaPrincipal, SIGTERM}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

// A first start building the schema stays away from its event loop for a long while: the
// time bound ends it all the same.
TEST(ProgramaOcupado, EndsWithinFiveSecondsWhileBuildingTheSchema)
{
    const QString programa = qv::test::builtProgram(QStringLiteral("Quadrivo"));
    ASSERT_TRUE(QFileInfo(programa).isExecutable()) << "build it first: " << programa.toStdString();
    qv::test::TestInstallation instalacao(programa);
    qv::test::TempDatabase vazio;
    instalacao.writeDatabaseIni(vazio.connectionString(), vazio.credentials());

    QProcessEnvironment ambiente;
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    qv::test::DaemonProcess processo(instalacao, {}, ambiente);
    ASSERT_TRUE(qv::test::waitUntil(
        [&] { return instalacao.logText().contains(QStringLiteral("Criada nova tabela")); }, 120s))
        << processo.output().toStdString();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(processo.terminate(5s).has_value());
    EXPECT_LT(relogio.elapsed(), 5000);
}

// The first start of an empty database with no initial password set: the password is drawn,
// handed over in a file only the program's user can read, and never logged.
TEST(PrimeiroInicio, DrawsTheAdministratorPasswordIntoAPrivateFile)
{
    const QString programa = qv::test::builtProgram(QStringLiteral("Quadrivo"));
    ASSERT_TRUE(QFileInfo(programa).isExecutable()) << "build it first: " << programa.toStdString();
    qv::test::TestInstallation instalacao(programa);
    qv::test::TempDatabase vazio;
    instalacao.writeDatabaseIni(vazio.connectionString(), vazio.credentials());
    loginAutomaticoRecusado(instalacao);

    QProcessEnvironment ambiente;
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    qv::test::DaemonProcess processo(instalacao, {}, ambiente);
    ASSERT_TRUE(qv::test::waitUntil([&] { return chegouAoLogin(instalacao); }, 600s))
        << processo.output().toStdString() << instalacao.logText().toStdString();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(processo.terminate(5s), 0) << processo.output().toStdString();
    EXPECT_LT(relogio.elapsed(), 5000);

    const QString caminho = instalacao.confFolder() + u'/' + QLatin1String(kArquivoSenhaAdminInicial);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(caminho).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(arquivo.readAll());
    ASSERT_TRUE(texto.endsWith(u'\n'));
    const QString senha = texto.chopped(1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z2-9]{16,}$")).match(senha).hasMatch()) << senha.toStdString();

    const QString log = instalacao.logText();
    EXPECT_TRUE(log.contains(caminho)) << log.toStdString();
    EXPECT_FALSE(log.contains(senha));

    const auto sobre = qv::test::SchemaDatabase::sobre(vazio.connectionString());
    QStringList erros;
    TQVFSecSistema seguranca(sobre->db(), [&erros](const QString& texto) { erros << texto; });
    seguranca.setSistemaID(1);
    EXPECT_FALSE(seguranca.login(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
    EXPECT_TRUE(seguranca.login(QStringLiteral("ADMIN"), senha));
    EXPECT_TRUE(seguranca.logado());
    EXPECT_EQ(erros, QStringList());
}

}  // namespace
