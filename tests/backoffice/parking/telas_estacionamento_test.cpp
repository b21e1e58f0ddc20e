/*
 * Drives the block and card windows as a clerk would, with key presses and clicks, and checks the
 * widgets, the record behind them and the stored row. A window is shown and its events processed
 * before its state is examined, because the user's right is checked on showing. Messages are
 * collected by presenter, which also supplies the queued answers, so tests clear it just before
 * the step whose messages they compare. The searches and the card reader are covered the same way,
 * with a scripted reader or a callback in place of the device and the number prompt.
 */
#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/parking/fm_PESQ_VORAN_BLOQUEIO.h"
#include "backoffice/parking/fm_cad_ACSSMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_BLOQUEIO.h"
#include "backoffice/parking/leitura_cartao.h"
#include "backoffice/parking/registros_estacionamento.h"
#include "tests/backoffice/leitor_roteirizado.h"
#include "tests/backoffice/telas_fixture.h"
#include "tests/support/telas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using qv::test::LeitorRoteirizado;
using qv::test::TelasTest;
using qv::test::filho;
using qv::test::gravarTela;

TEST_F(TelasTest, KeysAndButtonsFollowTheState)
{
    Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    // A window whose right is refused has closed itself by this point, so being visible means the
    // user was let in.
    ASSERT_TRUE(janela.isVisible());
    auto* placa = filho<QLineEdit>(janela, "edtDE_PLACA");
    // What is enabled while nothing is being edited. btnSituacao joins the list only once a row is
    // on screen, as the checks after saving and cancelling show.
    const QStringList navegacao{"btnPesquisar", "btnNovo", "btnAlterar", "btnExcluir"};
    EXPECT_EQ(botoesAtivos(janela), navegacao);
    // Nothing can be typed before Novo or Alterar.
    EXPECT_TRUE(placa->isReadOnly());

    // The keys act on the window whichever field has the focus: F10 starts a row, F6 saves, F11
    // edits, F8 cancels and F7 deletes.
    QTest::keyClick(&janela, Qt::Key_F10);
    EXPECT_EQ(janela.estado(), fesInsercao);
    EXPECT_EQ(botoesAtivos(janela), (QStringList{"btnSalvar", "btnCancelar"}));
    EXPECT_FALSE(placa->isReadOnly());
    // The plate turns to upper case while it is typed, so the field already shows what will be
    // stored.
    QTest::keyClicks(placa, QStringLiteral("abc1d23"));
    EXPECT_EQ(placa->text(), QStringLiteral("ABC1D23"));
    QTest::keyClicks(filho<QWidget>(janela, "edtTX_MOTIVO"), QStringLiteral("Furto"));
    QTest::keyClick(&janela, Qt::Key_F6);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_BLOQUEIO where DE_PLACA = 'ABC1D23' and FL_ATIVO = 0")), 1);
    EXPECT_EQ(janela.estado(), fesVisualizacao);
    EXPECT_EQ(botoesAtivos(janela), navegacao + QStringList{"btnSituacao"});

    QTest::keyClick(&janela, Qt::Key_F11);
    EXPECT_EQ(janela.estado(), fesAlteracao);
    filho<QCheckBox>(janela, "chkFL_ATIVO")->click();
    QTest::keyClick(&janela, Qt::Key_F8);
    EXPECT_EQ(botoesAtivos(janela), navegacao + QStringList{"btnSituacao"});
    // Cancelling brings back the stored value. The row holds FL_ATIVO = 0 and the box is ticked,
    // so a tick stands for 0.
    EXPECT_TRUE(filho<QCheckBox>(janela, "chkFL_ATIVO")->isChecked());

    // Queued first because the question is asked while the key press is still being handled.
    presenter->queueAnswer(qv::ui::mrYes);
    QTest::keyClick(&janela, Qt::Key_F7);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_BLOQUEIO")), 0);
    EXPECT_EQ(textos().last(), MsgCadastro::kConfirmaExclusao);
}

TEST_F(TelasTest, SituacaoTogglesOnlyTheStatusAndEscAbandonsThePendingRow)
{
    Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(janela.Novo());
    QTest::keyClicks(filho<QLineEdit>(janela, "edtDE_PLACA"), QStringLiteral("SIT0001"));
    QTest::keyClicks(filho<QWidget>(janela, "edtTX_MOTIVO"), QStringLiteral("Furto"));
    ASSERT_TRUE(janela.Gravar());
    // Reads the row afresh on each call. The column order matters below: index 0 is FL_STATUS and
    // index 4 is TX_MOTIVO. The table holds a single row, so no filter is needed.
    const auto linha = [this] {
        return banco().rows(QStringLiteral("select FL_STATUS, DE_PLACA, FL_ATIVO, DH_BLOQUEIO, TX_MOTIVO from VORAN_BLOQUEIO"))
            .at(0);
    };
    const qv::fb::Row antes = linha();
    auto* situacao = filho<QPushButton>(janela, "btnSituacao");
    // The caption names what the click will do, not the present state: status 0 reads INATIVAR,
    // status 1 reads ATIVAR.
    EXPECT_EQ(situacao->text(), QStringLiteral("INATIVAR"));
    presenter->clear();
    presenter->queueAnswer(qv::ui::mrYes);
    situacao->click();
    EXPECT_EQ(textos(), QStringList{MsgCadastro::kTrocaSituacao});
    qv::fb::Row depois = linha();
    EXPECT_EQ(depois[0].asInteger(), 1);
    // Starts at 1 to skip FL_STATUS; the plate, the flag, the date and the reason must come
    // through the toggle unchanged.
    for (size_t i = 1; i < antes.size(); ++i) EXPECT_TRUE(depois[i].matches(antes[i])) << i;
    EXPECT_EQ(situacao->text(), QStringLiteral("ATIVAR"));
    presenter->queueAnswer(qv::ui::mrYes);
    situacao->click();
    EXPECT_EQ(linha()[0].asInteger(), 0);

    // Esc with an edit pending leaves as Cancelar does.
    ASSERT_TRUE(janela.alterar());
    QTest::keyClicks(filho<QWidget>(janela, "edtTX_MOTIVO"), QStringLiteral(" e roubo"));
    QTest::keyClick(&janela, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(janela.registro().operacaoCancelada());
    EXPECT_FALSE(janela.registro().emEdicao());
    // The typed " e roubo" never reached the table.
    EXPECT_EQ(linha()[4].asString(), QStringLiteral("Furto"));
}

TEST_F(TelasTest, TypingIntoALoadedRowEditsItBehindTheRight)
{
    TRegistroBloqueio r(ambiente);
    ASSERT_TRUE(r.Novo());
    r.definirValor(QStringLiteral("DE_PLACA"), QStringLiteral("DIG0001"));
    r.definirValor(QStringLiteral("TX_MOTIVO"), QStringLiteral("Furto"));
    ASSERT_TRUE(r.Gravar());
    const QString chave = r.chave();
    const auto motivo = [this] { return banco().scalar(QStringLiteral("select TX_MOTIVO from VORAN_BLOQUEIO"))->asString(); };

    {
        // Three windows open the same row in turn, each destroyed before the next. The order
        // matters: the first two run under the initial user, who may edit, and only the third runs
        // after the change of login.
        Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
        ASSERT_TRUE(janela.GetSQL(chave));
        // The clerk's cursor, at the end of the text, stays where it was once the edit starts.
        auto* motivoEditor = filho<QPlainTextEdit>(janela, "edtTX_MOTIVO");
        motivoEditor->moveCursor(QTextCursor::End);
        // No call to alterar comes first: the leading space starts the edit and must also land in
        // the text. Losing it would give "Furtoe roubo", and a cursor sent back to the start would
        // put letters before "Furto".
        QTest::keyClicks(motivoEditor, QStringLiteral(" e roubo"));
        EXPECT_EQ(janela.estado(), fesAlteracao);
        ASSERT_TRUE(janela.Gravar());
        EXPECT_EQ(motivo(), QStringLiteral("Furto e roubo"));
        EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    }
    {
        // A read-only dialog stays read-only.
        Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfLeituraSimples);
        ASSERT_TRUE(janela.GetSQL(chave));
        // This user could edit in the window above, so the refusal here comes from
        // tfLeituraSimples and not from a missing right.
        QTest::keyClicks(filho<QWidget>(janela, "edtDE_PLACA"), QStringLiteral("X"));
        EXPECT_FALSE(janela.registro().emEdicao());
        EXPECT_EQ(filho<QLineEdit>(janela, "edtDE_PLACA")->text(), QStringLiteral("DIG0001"));
    }
    {
        // Without the right the field stays as it was and the refusal is told once.
        logar(criarUsuario(QStringLiteral("operador"), 2));
        // Not shown on purpose of the check: showing it would close it for this user, and the
        // guard on typing could not be reached.
        Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
        ASSERT_TRUE(janela.GetSQL(chave));
        presenter->clear();
        // Four key presses, X, Y, Z and Backspace, must produce one message between them.
        // Backspace is included because it changes the text without inserting any.
        QTest::keyClicks(filho<QWidget>(janela, "edtDE_PLACA"), QStringLiteral("XYZ"));
        QTest::keyClick(filho<QWidget>(janela, "edtDE_PLACA"), Qt::Key_Backspace);
        EXPECT_FALSE(janela.registro().emEdicao());
        EXPECT_EQ(filho<QLineEdit>(janela, "edtDE_PLACA")->text(), QStringLiteral("DIG0001"));
        EXPECT_EQ(textos(), QStringList{comSuporte(MsgCadastro::kSemPermissaoFuncao)});
    }
    // Neither of the last two windows altered what the first one saved.
    EXPECT_EQ(motivo(), QStringLiteral("Furto e roubo"));
}

TEST_F(TelasTest, RefusedRightClosesTheWindow)
{
    logar(criarUsuario(QStringLiteral("operador"), 2));
    Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
    // Cleared after construction, so the refusal compared below is the one raised by showing the
    // window.
    presenter->clear();
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(textos(), QStringList{comSuporte(MsgCadastro::kSemPermissaoFuncao)});
}

TEST_F(TelasTest, SearchAnswersTheChosenKeyOrNothing)
{
    for (const char* placa : {"AAA1111", "BBB2222"}) {
        TRegistroBloqueio r(ambiente);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("DE_PLACA"), QString::fromLatin1(placa));
        r.definirValor(QStringLiteral("TX_MOTIVO"), QStringLiteral("Inadimplente"));
        ASSERT_TRUE(r.Gravar());
    }
    // Trimmed so that padding in the key column cannot make the comparison with CodSelecionado
    // fail.
    const QString segunda =
        banco().scalar(QStringLiteral("select HANDLE25 from VORAN_BLOQUEIO where DE_PLACA = 'BBB2222'"))->asString().trimmed();

    Tfrm_pesq_VORAN_BLOQUEIO pesquisa(ambiente);
    pesquisa.show();
    QCoreApplication::processEvents();
    QTableView& grade = pesquisa.grade();
    ASSERT_EQ(grade.model()->rowCount(), 2);
    EXPECT_EQ(grade.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Placa"));
    // Column 0 is drawn as a check box and carries no text to compare; it is ticked for a freshly
    // saved block.
    EXPECT_EQ(grade.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The row is looked up by its plate, so the test does not depend on the order of the search
    // result.
    int linha = -1;
    for (int i = 0; i < 2; ++i)
        if (grade.model()->index(i, 1).data().toString() == QLatin1String("BBB2222")) linha = i;
    ASSERT_GE(linha, 0);
    const QRect celula = grade.visualRect(grade.model()->index(linha, 1));
    // visualRect answers in viewport coordinates, so the mouse events go to the viewport and not
    // to the table itself. The click selects the row and the double click accepts it.
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(grade.viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(pesquisa.CodSelecionado(), segunda);
    EXPECT_EQ(pesquisa.result(), QDialog::Accepted);
    EXPECT_TRUE(gravarTela(pesquisa, QStringLiteral("pesquisa_bloqueios")));

    // A fresh window, because the first already holds an answer. Leaving by Cancelar must give an
    // empty key, which is how a caller tells that nothing was chosen.
    Tfrm_pesq_VORAN_BLOQUEIO outra(ambiente);
    outra.show();
    QCoreApplication::processEvents();
    filho<QPushButton>(outra, "btnCancelar")->click();
    EXPECT_TRUE(outra.CodSelecionado().isEmpty());
    EXPECT_EQ(outra.result(), QDialog::Rejected);
}

TEST_F(TelasTest, CardReadThroughTheStationReader)
{
    instalacao.definir(QStringLiteral("SMARTCARD"), QStringLiteral("SMARTCARDMODELO"), Tfrm_cad_ACSSMARTCARD::kModeloLeitor);
    // One value for each of the three reads a card needs. It is declared before the window, so it
    // outlives it while ambiente points to it.
    LeitorRoteirizado leitor({QStringLiteral("4242"), QStringLiteral("4242"), QStringLiteral("4242")});
    ambiente.leitor = &leitor;
    Tfrm_cad_ACSSMARTCARD janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    auto* ler = filho<QPushButton>(janela, "btnLerCartao");
    EXPECT_FALSE(ler->isEnabled());
    ASSERT_TRUE(janela.Novo());
    EXPECT_TRUE(ler->isEnabled());
    // With the reader model set, the number cannot be typed even in a new row; it has to come from
    // the card.
    EXPECT_TRUE(filho<QLineEdit>(janela, "edtNumCartao")->isReadOnly());
    presenter->clear();
    ler->click();
    // Two removal prompts fall between the three reads, and the window adds its own confirmation
    // at the end.
    EXPECT_EQ(textos(), (QStringList{MsgCartao::kRetire, MsgCartao::kRetire, MsgCartao::kVerificado}));
    EXPECT_EQ(filho<QLineEdit>(janela, "edtNumCartao")->text(), QStringLiteral("4242"));
    ASSERT_TRUE(janela.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_SMARTCARD where NU_SMARTCARD = '4242'")), 1);
}

TEST_F(TelasTest, CardSearchAsksTheNumberWithoutTheReaderModel)
{
    // The reader model is not set in this test, so the window asks for the number through the
    // function given to setPerguntarNumero.
    Tfrm_cad_ACSSMARTCARD janela(ambiente, tfEdicaoNormal);
    struct Caso {
        const char* nome;
        std::optional<QString> resposta;
        QString mensagem;
    };
    // A confirmed but empty answer and a dismissed prompt (nullopt) are treated alike. Only a real
    // number, 999, reaches the lookup and is reported as not registered.
    const Caso casos[] = {{"vazio", QString(), MsgCartao::kColoque},
                          {"desistiu", std::nullopt, MsgCartao::kColoque},
                          {"desconhecido", QStringLiteral("999"), TRegistroCartao::kNaoCadastrado}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        janela.setPerguntarNumero([&c] { return c.resposta; });
        presenter->clear();
        janela.Pesquisar();
        EXPECT_EQ(textos(), QStringList{c.mensagem});
        EXPECT_FALSE(janela.registro().temRegistro());
    }
}

// The company's address lives on its own tab, the state chosen from a grid of "Sigla" and
// "Descrição"; it is stored in the company row and shown again on the next load.

}  // namespace
