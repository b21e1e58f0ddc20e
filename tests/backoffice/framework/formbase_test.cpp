/*
 * Drives the base window classes through small test screens and checks what a user would see:
 * whether the window stays open, which messages appear, which button answers a key, what the title
 * says and when the options buttons show. The fixture prepares a security database with one
 * granted and one refused function and logs a user in. A scripted presenter takes the place of
 * real message boxes, so a test queues its answer before acting and compares the texts shown
 * afterwards. Tests that loop over cases share that presenter and clear it for each case.
 */
#include "backoffice/framework/fm_FormBase.h"
#include "backoffice/framework/fm_FormBasicoBotoes.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"
#include "core/un_password_hash.h"
#include "platform/ui/msgbox.h"
#include "tests/core/seguranca_fixture.h"
#include "tests/support/textos_mostrados.h"
#include "tests/support/widget_app.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using qv::test::textosMostrados;

const QString kSistema = QStringLiteral("Sistema para Gestão de Estacionamento");

// A screen as the concrete forms set themselves up.
class TelaDeTeste : public Tfrm_FormBase {
public:
    TelaDeTeste(TQVFSecSistema& seg, const QString& tela, const QString& visualizar, bool validar)
        : Tfrm_FormBase(seg, kSistema)
    {
        setNomeFormulario(QStringLiteral("Cadastro de Teste"));
        FSegNomeTela = tela;
        FSegNomeFuncaoVisualizar = visualizar;
        if (!visualizar.isEmpty()) FSegListaFuncoes.append(visualizar);
        FSegValidarFuncoes = validar;
    }
};

class FormBaseTest : public ::testing::Test {
protected:
    FormBaseTest()
    {
        // Members are built before this body runs, so no member may be a widget; the windows are
        // created in the test bodies, when the QApplication exists.
        qv::test::widgetApp();
        base.concederSistema(TQVFSecSistema::kPerfilAdministrador, 1);
        base.exec(QStringLiteral(
            "insert into SEG_TELA_GRUPO_FUNCAO (ID, NM_GRUPO, NM_SIGLA_GRUPO) values (1, 'Geral', 'GR_T')"));
        seg.setSistemaID(1);
        seg.registarTela(1, QStringLiteral("Teste"), QStringLiteral("FRM_TESTE"));
        for (const char* funcao : {"FN_TESTE_VISUALIZAR", "FN_TESTE_NOVO"}) {
            seg.registarFuncao(1, QStringLiteral("FRM_TESTE"), QStringLiteral("x"), QLatin1String(funcao),
                               QStringLiteral("GR_T"), QString());
        }
        const std::int64_t tela = seg.getIDTelaSistema(1, QStringLiteral("FRM_TESTE"));
        // Only FN_TESTE_NOVO is moved to situation 5, which makes it the refused function;
        // FN_TESTE_VISUALIZAR keeps the situation its registration gave it and is the granted one.
        seg.atualizarSituacaoFuncaoPerfil(1, seg.getIDFuncaoTela(tela, QStringLiteral("FN_TESTE_NOVO")), 5);
        base.criarUsuario(QStringLiteral("admin"), hashSenha(QStringLiteral("segredo")), 1);
        // A fatal ASSERT cannot be used in a constructor, so a failed login is recorded here and
        // the test body still runs.
        EXPECT_TRUE(seg.login(QStringLiteral("admin"), QStringLiteral("segredo")));
    }

    // Declaration order matters: seg is built on base.db() and scoped on presenter, so each must
    // come after what it uses, and destruction runs the other way round.
    qv::test::SegurancaDatabase base;
    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scoped{presenter};
    TQVFSecSistema seg{base.db()};
};

TEST_F(FormBaseTest, RightsTestWhenShown)
{
    struct Caso {
        const char* nome;
        QString tela;
        QString visualizar;
        bool validar;
        bool fica;
        QStringList mensagens;
    };
    // A blank screen name and no function together give the message about the screen; an unknown
    // screen with a function name gives the same message as a refused or unknown function. The
    // last row has both names empty too, yet stays open silently because validation is off.
    const Caso casos[] = {
        {"função concedida", "FRM_TESTE", "FN_TESTE_VISUALIZAR", true, true, {}},
        {"tela sem nenhum código", "  ", "", true, false, {comSuporte(Tfrm_FormBase::kMsgTelaSemPermissao)}},
        {"função recusada (situação 5)", "FRM_TESTE", "FN_TESTE_NOVO", true, false,
         {comSuporte(Tfrm_FormBase::kMsgSemPermissaoFuncao)}},
        {"função desconhecida", "FRM_TESTE", "FN_TESTE_PESQUISAR", true, false,
         {comSuporte(Tfrm_FormBase::kMsgSemPermissaoFuncao)}},
        {"tela desconhecida", "FRM_OUTRA", "FN_TESTE_VISUALIZAR", true, false,
         {comSuporte(Tfrm_FormBase::kMsgSemPermissaoFuncao)}},
        {"teste desligado pela tela", "", "", false, true, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        presenter->clear();
        TelaDeTeste janela(seg, caso.tela, caso.visualizar, caso.validar);
        // The refused window asks nothing before it goes.
        janela.setExibirMensagemFecharFormulario(true);
        janela.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(janela.isVisible(), caso.fica);
        EXPECT_EQ(textosMostrados(*presenter), caso.mensagens);
    }
}

TEST_F(FormBaseTest, EscClosesThroughTheCloseQuestion)
{
    struct Caso {
        const char* nome;
        bool pergunta;
        int resposta;
        bool fica;
    };
    // Only the answer Não keeps the window open. The mrNone of the first row is a filler: no
    // answer is queued when no question is expected.
    const Caso casos[] = {
        {"sem pergunta", false, qv::ui::mrNone, false},
        {"pergunta respondida com Sim", true, qv::ui::mrYes, false},
        {"pergunta respondida com Não", true, qv::ui::mrNo, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        presenter->clear();
        TelaDeTeste janela(seg, QStringLiteral("FRM_TESTE"), QStringLiteral("FN_TESTE_VISUALIZAR"), true);
        janela.setExibirMensagemFecharFormulario(caso.pergunta);
        janela.show();
        // The answer must be waiting before the key is sent, since the question is asked while the
        // key or its events are processed.
        if (caso.pergunta) presenter->queueAnswer(caso.resposta);
        QTest::keyClick(&janela, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(janela.isVisible(), caso.fica);
        EXPECT_EQ(textosMostrados(*presenter),
                  caso.pergunta ? QStringList{Tfrm_FormBase::kMsgFecharFormulario} : QStringList{});
    }
}

// A control that keeps every key it is given, as some editors keep Esc.
class CampoQueGuardaTeclas : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int teclas = 0;

protected:
    // Accepting the event without calling QLineEdit stops it from propagating to the parent widget
    // and also means nothing is typed; only the counter tells that a key arrived.
    void keyPressEvent(QKeyEvent* e) override
    {
        ++teclas;
        e->accept();
    }
};

// The window sees Esc before its controls: a control that keeps its keys does not keep the
// window open, nor does a control of a window of its own (a dialog over the window) close it.
TEST_F(FormBaseTest, EscReachesTheWindowBeforeItsControls)
{
    TelaDeTeste janela(seg, QStringLiteral("FRM_TESTE"), QStringLiteral("FN_TESTE_VISUALIZAR"), true);
    auto* layout = new QVBoxLayout(&janela);
    auto* campo = new CampoQueGuardaTeclas(&janela);
    layout->addWidget(campo);
    janela.show();
    QApplication::setActiveWindow(&janela);
    campo->setFocus();

    QTest::keyClick(campo, Qt::Key_A);
    EXPECT_EQ(campo->teclas, 1) << "other keys are the control's";

    // The dialog has janela as its parent but is a window of its own, so a check by parentage
    // alone would take its Esc for the main window's.
    QDialog outra(&janela);
    auto* campoOutra = new CampoQueGuardaTeclas(&outra);
    outra.show();
    QTest::keyClick(campoOutra, Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible()) << "Esc in another window";
    EXPECT_EQ(campoOutra->teclas, 1);
    outra.hide();

    QTest::keyClick(campo, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela.isVisible());
    // Still 1, from the earlier A: the window acted on Esc before the field could count it.
    EXPECT_EQ(campo->teclas, 1) << "Esc went to the control";
}

// Enter in a field presses the window's default button; on a button that has the focus, that button.
TEST_F(FormBaseTest, EnterPressesTheFocusedButtonElseTheDefault)
{
    TelaDeTeste janela(seg, QStringLiteral("FRM_TESTE"), QStringLiteral("FN_TESTE_VISUALIZAR"), true);
    auto* layout = new QVBoxLayout(&janela);
    auto* campo = new QLineEdit(&janela);
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar"), &janela);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), &janela);
    for (QWidget* w : std::initializer_list<QWidget*>{campo, confirmar, cancelar}) layout->addWidget(w);
    // With auto-default on, Qt lets a focused button act as the default; with it off, Confirmar
    // stays the default even while Cancelar has the focus.
    confirmar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    confirmar->setDefault(true);
    int confirmados = 0;
    int cancelados = 0;
    QObject::connect(confirmar, &QPushButton::clicked, [&confirmados] { ++confirmados; });
    QObject::connect(cancelar, &QPushButton::clicked, [&cancelados] { ++cancelados; });
    janela.show();
    QApplication::setActiveWindow(&janela);

    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(confirmados, 1);
    EXPECT_EQ(cancelados, 0);
    cancelar->setFocus();
    // Return above and keypad Enter here are different Qt keys, so the two steps cover both; the
    // counters go from 1 and 0 to 1 and 1.
    QTest::keyClick(cancelar, Qt::Key_Enter);
    EXPECT_EQ(confirmados, 1) << "Enter on the focused button is that button's, not the default's";
    EXPECT_EQ(cancelados, 1);
}

// The title joins the system name and the form name with a dash and follows a later
// setNomeFormulario call; the window need not be shown for it.
TEST_F(FormBaseTest, TitleIsTheSystemAndTheFormName)
{
    TelaDeTeste janela(seg, QStringLiteral("FRM_TESTE"), QStringLiteral("FN_TESTE_VISUALIZAR"), true);
    EXPECT_EQ(janela.windowTitle(), kSistema + QStringLiteral(" - Cadastro de Teste"));
    janela.setNomeFormulario(QStringLiteral("Outro"));
    EXPECT_EQ(janela.windowTitle(), kSistema + QStringLiteral(" - Outro"));
}

// A screen with the top bar that adds its own "Mais opções" items.
class TelaComBotoes : public Tfrm_FormBasicoBotoes {
public:
    explicit TelaComBotoes(TQVFSecSistema& seg) : Tfrm_FormBasicoBotoes(seg, kSistema)
    {
        setNomeFormulario(QStringLiteral("Cadastro de Teste"));
        FSegNomeTela = QStringLiteral("FRM_TESTE");
        FSegNomeFuncaoVisualizar = QStringLiteral("FN_TESTE_VISUALIZAR");
        FSegListaFuncoes.append(FSegNomeFuncaoVisualizar);
    }
    using Tfrm_FormBasicoBotoes::adicionarMaisOpcao;
};

// Both "Mais opções" buttons show only while the window's menu has a visible item, and the
// button pops that menu up at itself.
TEST_F(FormBaseTest, MoreOptionsFollowTheWindowsMenu)
{
    TelaComBotoes janela(seg);
    janela.show();
    QCoreApplication::processEvents();
    auto* mais = janela.findChild<QPushButton*>(QStringLiteral("btnMaisOpcoes"));
    auto* maisMini = janela.findChild<QPushButton*>(QStringLiteral("btnMaisOpcoesMini"));
    ASSERT_TRUE(mais && maisMini);
    // The compact bar stays hidden on every screen: its button is followed by its own flag.
    const auto visiveis = [&] { return std::pair{mais->isVisible(), !maisMini->isHidden()}; };
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(visiveis(), (std::pair{false, false})) << "empty menu";

    int executados = 0;
    QAction* item = janela.adicionarMaisOpcao(QStringLiteral("mnuTeste"), QStringLiteral("Converter"), [&] { ++executados; });
    EXPECT_EQ(visiveis(), (std::pair{true, true})) << "one item";
    EXPECT_EQ(janela.popMenu().findChild<QAction*>(QStringLiteral("mnuTeste")), item);

    // The click returns while the menu is still open, so the menu must pop up without blocking; a
    // blocking exec would hold the test here.
    QTest::mouseClick(mais, Qt::LeftButton);
    EXPECT_TRUE(janela.popMenu().isVisible());
    EXPECT_EQ(janela.popMenu().pos(), mais->mapToGlobal(QPoint(0, 0)));
    item->trigger();
    EXPECT_EQ(executados, 1);
    janela.popMenu().close();

    // Hiding and showing the item is checked without running the event loop, so the buttons must
    // follow at once; after the removal below, events are processed first.
    item->setVisible(false);
    EXPECT_EQ(visiveis(), (std::pair{false, false})) << "only item hidden";
    item->setVisible(true);
    EXPECT_EQ(visiveis(), (std::pair{true, true}));
    janela.popMenu().removeAction(item);
    QCoreApplication::processEvents();
    EXPECT_EQ(visiveis(), (std::pair{false, false})) << "item removed";
    // Items added straight to the menu count too.
    janela.popMenu().addMenu(QStringLiteral("NFS-e"));
    // The submenu has no items of its own and still counts as a visible item.
    EXPECT_EQ(visiveis(), (std::pair{true, true})) << "submenu";
}

}  // namespace
