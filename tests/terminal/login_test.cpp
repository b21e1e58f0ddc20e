/*
 * Drives the login dialog and the about box through their own widgets, with simulated keys and
 * clicks, and checks visibility, login state, answers and messages shown. The fixture builds a
 * security database with two users and a presenter that collects messages instead of showing them;
 * the cases of a test share both, so the tables that compare messages clear the presenter and log
 * off before each case. Where a dialog runs modally, the step that ends it is queued before
 * execute() is called, because that call blocks until the window closes.
 */
#include "core/un_QVFSegSistema.h"
#include "core/un_password_hash.h"
#include "platform/ui/msgbox.h"
#include "terminal/fm_login.h"
#include "terminal/fm_sobre.h"
#include "tests/core/seguranca_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/textos_mostrados.h"
#include "tests/support/widget_app.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

using qv::test::filho;
using qv::test::textosMostrados;

const QString kSistema = QStringLiteral("Sistema para Gestão de Estacionamento");
const QString kSemSistema = QStringLiteral("Usuário sem permissão de acesso ao sistema");

// Runs `passo` once the modal loop that follows has started; dropped with the window.
void quandoAberto(QObject& janela, const std::function<void()>& passo)
{
    // A zero timer fires only once an event loop runs, so this must be called before execute().
    // With the window as context object, a step whose loop never started is dropped instead of
    // running on a destroyed window.
    QTimer::singleShot(0, &janela, passo);
}

class LoginTest : public ::testing::Test {
protected:
    LoginTest()
    {
        qv::test::widgetApp();
        // System 1 is granted to the administrator profile alone. "operador" has the same valid
        // password but is created with 4, so its refusal comes from the missing grant and not from
        // the password check.
        base.concederSistema(TQVFSecSistema::kPerfilAdministrador, 1);
        base.criarUsuario(QStringLiteral("admin"), hashSenha(QStringLiteral("segredo")), 1);
        base.criarUsuario(QStringLiteral("operador"), hashSenha(QStringLiteral("segredo")), 4);
        seg.setSistemaID(1);
    }

    // Declaration order matters: seg is built on base.db() and scoped on presenter, so each must
    // come after what it uses, and is destroyed before it.
    qv::test::SegurancaDatabase base;
    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scoped{presenter};
    TQVFSecSistema seg{base.db()};
    QTemporaryDir conf;
};

TEST_F(LoginTest, DialogDrivenByItsKeys)
{
    enum class Acao { EnterNaSenha, BotaoEntrar, EnterNoUsuario };
    struct Caso {
        const char* nome;
        QString usuario;
        QString senha;
        Acao acao;
        // Closing and being logged in are checked apart, because a right password on a profile
        // without the system closes the dialog and leaves nobody logged in.
        bool fechou;
        bool logado;
        QStringList mensagens;
    };
    // In the first case "  admin " and " segredo  " are typed with their blanks. Only "segredo"
    // was hashed, so the login passes only if the blanks are dropped from both fields.
    const Caso casos[] = {
        {"brancos em volta dos dois são ignorados", "  admin ", " segredo  ", Acao::EnterNaSenha, true, true, {}},
        {"botão Entrar", "admin", "segredo", Acao::BotaoEntrar, true, true, {}},
        {"senha errada: mensagem e o diálogo fica", "admin", "errada", Acao::EnterNaSenha, false, false,
         {Tfrm_login::kMsgFalha}},
        {"usuário desconhecido", "ninguem", "segredo", Acao::BotaoEntrar, false, false, {Tfrm_login::kMsgFalha}},
        {"perfil sem o sistema: fecha sem ninguém logado", "operador", "segredo", Acao::EnterNaSenha, true, false,
         {kSemSistema}},
        {"Enter no campo do usuário não entra", "admin", "segredo", Acao::EnterNoUsuario, false, false, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Without this reset, a message or a login left by the previous case would be counted in
        // this one.
        presenter->clear();
        seg.logoff();
        Tfrm_login login(seg, kSistema, conf.path());
        // Shown without a modal loop, so the keys and clicks below can be sent in sequence from
        // the test itself.
        login.show();
        auto* usuario = filho<QLineEdit>(login, "edtUsuario");
        auto* senha = filho<QLineEdit>(login, "edtSenha");
        ASSERT_TRUE(usuario && senha);
        EXPECT_EQ(login.focusWidget(), usuario);
        QTest::keyClicks(usuario, caso.usuario);
        QTest::keyClicks(senha, caso.senha);
        switch (caso.acao) {
        case Acao::EnterNaSenha: QTest::keyClick(senha, Qt::Key_Return); break;
        case Acao::BotaoEntrar: QTest::mouseClick(filho<QPushButton>(login, "btnEntrar"), Qt::LeftButton); break;
        case Acao::EnterNoUsuario: QTest::keyClick(usuario, Qt::Key_Return); break;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(!login.isVisible(), caso.fechou);
        EXPECT_EQ(seg.logado(), caso.logado);
        EXPECT_EQ(textosMostrados(*presenter), caso.mensagens);
        // When the dialog stays, the focus must be on the user field again, even though the failed
        // attempt started from the password field or the button.
        if (!caso.fechou) {
            EXPECT_EQ(login.focusWidget(), usuario);
        }
    }
}

TEST_F(LoginTest, LeavingAnswersFalse)
{
    struct Caso {
        const char* nome;
        std::function<void(Tfrm_login&)> sair;
    };
    const Caso casos[] = {
        {"Sair", [](Tfrm_login& l) { QTest::mouseClick(l.findChild<QPushButton*>("btnSair"), Qt::LeftButton); }},
        {"Esc", [](Tfrm_login& l) { QTest::keyClick(&l, Qt::Key_Escape); }},
        {"Sair depois de uma senha errada", [](Tfrm_login& l) {
             // The password field is left empty here, so Return tries "admin" without its
             // password. The dialog has to survive that attempt for the click on Sair to find it.
             auto* usuario = l.findChild<QLineEdit*>("edtUsuario");
             QTest::keyClicks(usuario, QStringLiteral("admin"));
             QTest::keyClick(l.findChild<QLineEdit*>("edtSenha"), Qt::Key_Return);
             QTest::mouseClick(l.findChild<QPushButton*>("btnSair"), Qt::LeftButton);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Tfrm_login login(seg, kSistema, conf.path());
        // Proves that the queued step ran with the window on screen; an execute() that gave up at
        // once would also answer false.
        bool mostrado = false;
        quandoAberto(login, [&] {
            mostrado = login.isVisible();
            caso.sair(login);
        });
        EXPECT_FALSE(login.execute());
        EXPECT_TRUE(mostrado);
        EXPECT_FALSE(login.isVisible());
        EXPECT_FALSE(seg.logado());
    }
}

TEST_F(LoginTest, AutomaticLoginFromThePrivateFileOnly)
{
    // QImage picks the format from the file name's suffix. The logo is written once and stays for
    // all cases, since the loop removes only the automatic login file.
    QImage(4, 4, QImage::Format_RGB32).save(conf.filePath(Tfrm_login::kArquivoLogo));
    struct Caso {
        const char* nome;
        QByteArray conteudo;  // nothing: no file
        mode_t modo;
        bool resposta;
        // Kept apart from resposta: a refused profile answers false without any dialog, while a
        // wrong password in the file answers false only after the dialog was shown and closed.
        bool dialogo;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"sem arquivo: o diálogo aparece", QByteArray(), 0600, false, true, {}},
        {"par certo: entra sem diálogo", "[AUTOLOGIN]\nUSUARIO=admin\nSENHA=segredo\n", 0600, true, false, {}},
        {"arquivo legível por outros: o diálogo aparece", "[AUTOLOGIN]\nUSUARIO=admin\nSENHA=segredo\n", 0644, false,
         true, {}},
        {"senha errada: falha calada e o diálogo aparece", "[AUTOLOGIN]\nUSUARIO=admin\nSENHA=outra\n", 0600, false,
         true, {}},
        {"perfil sem o sistema: recusado sem diálogo", "[AUTOLOGIN]\nUSUARIO=operador\nSENHA=segredo\n", 0600, false,
         false, {kSemSistema}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        presenter->clear();
        seg.logoff();
        const QString arquivo = conf.filePath(TLoginAutomatico::kArquivo);
        // Each case starts without the file, so neither the content nor the mode of the previous
        // one carries over.
        QFile::remove(arquivo);
        // isNull() and not isEmpty(): a default QByteArray means that no file is written, while an
        // empty but non-null one would still create it.
        if (!caso.conteudo.isNull()) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(caso.conteudo);
            f.close();
            // The mode given to a new file depends on the umask, so it is set explicitly; 0600
            // against 0644 is the only difference between the accepted file and the one readable
            // by others.
            ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), caso.modo), 0);
        }
        QStringList log;
        Tfrm_login login(seg, kSistema, conf.path(), [&log](const QString& t) { log.append(t); });
        bool mostrado = false;
        bool comLogo = false;
        // Runs only if the dialog opens its loop, so mostrado stays false when the file alone
        // settles the login. Closing the window is what lets execute() return.
        quandoAberto(login, [&] {
            mostrado = login.isVisible();
            const QLabel* logo = login.findChild<QLabel*>("imgLogo");
            comLogo = logo && !logo->pixmap().isNull();
            login.close();
        });
        EXPECT_EQ(login.execute(), caso.resposta);
        EXPECT_EQ(mostrado, caso.dialogo);
        if (caso.dialogo) {
            EXPECT_TRUE(comLogo);
        }
        EXPECT_EQ(textosMostrados(*presenter), caso.mensagens);
        // Whatever the outcome, the password read from the file must not reach the log callback.
        for (const QString& linha : log) EXPECT_FALSE(linha.contains(QStringLiteral("segredo")));
    }
}

TEST(SobreTest, ShowsTheCompiledVersionAndClosesWithSairOrEsc)
{
    qv::test::widgetApp();
    for (const bool comEsc : {false, true}) {
        SCOPED_TRACE(comEsc ? "Esc" : "Sair");
        Tfrm_sobre sobre;
        EXPECT_EQ(sobre.windowTitle(), QStringLiteral("Sobre o Quadrivo"));
        // QStringLiteral needs a string literal, so QV_VERSION has to be defined by the build as
        // quoted text.
        EXPECT_EQ(filho<QLabel>(sobre, "cxlblNumVer")->text(), QStringLiteral(QV_VERSION));
        EXPECT_FALSE(filho<QLineEdit>(sobre, "edtSite")->isEnabled());
        // Each pass builds a new window and leaves it by one way only, so Esc and the button are
        // each proven to end execute() on their own.
        quandoAberto(sobre, [&] {
            if (comEsc)
                QTest::keyClick(&sobre, Qt::Key_Escape);
            else
                QTest::mouseClick(sobre.findChild<QPushButton*>("btnSair"), Qt::LeftButton);
        });
        sobre.execute();
        EXPECT_FALSE(sobre.isVisible());
    }
}

}  // namespace
