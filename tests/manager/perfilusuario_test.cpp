/*
 * Tests how user profiles are granted rights, deleted, inactivated, edited and searched in the
 * administration program. Grants sit in three tables, for a profile's systems, its screens and its
 * functions, and one save has to write all three or none. The tests create profiles with
 * novoPerfil() or perfilCom(), switch the logged user where rights matter, and then read the
 * tables directly to see what an operation left behind. Refusals are checked twice over: by the
 * result or message, and by rows that did not change.
 */
#include "backoffice/framework/cadastro_pesquisa.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_falha_banco.h"
#include "manager/cadastro_perfilusuario.h"
#include "manager/fm_cad_perfilusuario.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>

namespace {

using qv::adm::kSituacaoBloqueado;
using qv::adm::kSituacaoLiberado;
using R = TQVFSecSistema::TResultadoPermissao;

const QString kTela = QStringLiteral("FRM_CAD_SEGPERFIL");

// Profiles are edited in the administration program, as its logged user.
class PerfilTest : public qv::test::CadastroTest {
protected:
    // Looks the ids up by name instead of fixing them. The screen must be found first, because
    // funcao() searches within tela.
    PerfilTest()
    {
        seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);
        tela = seg.getIDTelaSistema(2, kTela);
        alterar = funcao("FN_CAD_SEGPERFIL_ALTERAR");
        visualizar = funcao("FN_CAD_SEGPERFIL_VISUALIZAR");
        pesquisar = funcao("FN_CAD_SEGPERFIL_PESQUISAR");
    }

    // Valid only once tela is set. Other tests use it for functions that have no field of their
    // own, such as the one for deleting.
    std::int64_t funcao(const char* sigla) { return seg.getIDFuncaoTela(tela, QLatin1String(sigla)); }

    std::int64_t novoPerfil(const QString& nome)
    {
        // RDB$DATABASE has exactly one row, so the select draws exactly one id. Taking it from the
        // generator keeps it apart from other ids drawn there.
        const qint64 id = banco().scalar(QStringLiteral("select gen_id(GEN_SEG_PERFIL_ID, 1) from RDB$DATABASE"))->asInt64();
        // The literal 1 marks the profile active; an excluded one holds 2, as the later tests
        // check.
        banco().exec(QStringLiteral("insert into SEG_PERFIL (ID, NM_PERFIL, GEN_SITUACAO_ID) values (%1, '%2', 1)").arg(id).arg(nome));
        return id;
    }

    // A profile that logs into the administration program with only the given functions of
    // the profiles screen.
    std::int64_t perfilCom(const QString& nome, std::initializer_list<std::int64_t> funcoes)
    {
        // Links both systems and then grants just the listed functions, with no row for the
        // others. A test can so leave out the one right whose absence it wants to see refused.
        const std::int64_t p = novoPerfil(nome);
        seg.addSistemaPerfil(p, 1);
        seg.addSistemaPerfil(p, 2);
        for (std::int64_t f : funcoes) seg.addFuncaoPerfil(p, f, kSituacaoLiberado);
        return p;
    }

    void logarComo(const QString& login, std::int64_t perfil)
    {
        // Logs in first and then selects the administration system, so the operation under test
        // runs under that system with the new user's rights.
        logar(criarUsuario(login, perfil));
        seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);
    }

    // The table name goes into the statement as text, so it must be one of the tables that have a
    // SEG_PERFIL_ID column.
    qint64 linhas(const char* tabela, std::int64_t perfil)
    {
        return banco().count(QStringLiteral("select count(*) from %1 where SEG_PERFIL_ID = %2").arg(QLatin1String(tabela)).arg(perfil));
    }

    // Takes every grant of every profile, not just those of the one being tested, so a stray write
    // elsewhere shows up as well. Ordering by ID makes two snapshots comparable as plain lists.
    QStringList retratoGrants()
    {
        QStringList r;
        for (const char* sql : {"select SEG_PERFIL_ID, SEG_SISTEMA_ID from SEG_PERFIL_SISTEMA order by ID",
                                "select SEG_PERFIL_ID, SEG_TELA_ID from SEG_PERFIL_TELA order by ID",
                                "select SEG_PERFIL_ID, SEG_TELA_FUNCAO_ID, GEN_SITUACAO_ID from SEG_PERFIL_TELA_FUNCAO order by ID"})
            for (const qv::fb::Row& row : banco().rows(QLatin1String(sql))) {
                QStringList campos;
                for (const qv::fb::Value& v : row) campos.append(v.asString());
                r.append(campos.join(QLatin1Char(',')));
            }
        return r;
    }

    // Ids of the profiles screen and of three of its functions, filled by the constructor. The
    // zeros only stand until then.
    std::int64_t tela = 0;
    std::int64_t alterar = 0;
    std::int64_t visualizar = 0;
    std::int64_t pesquisar = 0;
};

TEST_F(PerfilTest, SaveLinksSystemAndScreenOnceAndKeepsOneRowPerFunction)
{
    const std::int64_t p = novoPerfil(QStringLiteral("CAIXA"));
    qv::adm::TPermissoesPerfil permissoes(banco().db(), seg);

    // A new profile: nothing ticked.
    for (const qv::adm::TItemPermissao& s : permissoes.sistemas(p)) EXPECT_FALSE(s.marcado) << s.nome.toStdString();

    // Saves the same grant fifty times, alternating the situation. Pass 0 blocks and pass 49,
    // being odd, releases, so the stored row must end as released.
    for (int i = 0; i < 50; ++i) {
        const std::int64_t situacao = i % 2 == 0 ? kSituacaoBloqueado : kSituacaoLiberado;
        ASSERT_EQ(seg.gravarPermissaoFuncao(p, 2, tela, visualizar, situacao), R::Gravada) << i;
    }
    // One row in each table after fifty saves shows that the links are reused and the function row
    // is updated in place.
    EXPECT_EQ(linhas("SEG_PERFIL_SISTEMA", p), 1);
    EXPECT_EQ(linhas("SEG_PERFIL_TELA", p), 1);
    EXPECT_EQ(linhas("SEG_PERFIL_TELA_FUNCAO", p), 1);
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = %1").arg(p))->asInt64(),
              kSituacaoLiberado);

    // The next load shows the linked system and screen first and ticked.
    const auto sistemas = permissoes.sistemas(p);
    ASSERT_FALSE(sistemas.empty());
    EXPECT_TRUE(sistemas[0].marcado);
    // System 2 is the one named in the saves above.
    EXPECT_EQ(sistemas[0].id, 2);
    for (size_t i = 1; i < sistemas.size(); ++i) EXPECT_FALSE(sistemas[i].marcado);
    const auto telas = permissoes.telas(p, 2);
    ASSERT_FALSE(telas.empty());
    EXPECT_TRUE(telas[0].marcado);
    EXPECT_EQ(telas[0].sigla, kTela);
    // Counts over the whole list, so a second ticked screen fails even if the right one comes
    // first.
    EXPECT_EQ(std::count_if(telas.begin(), telas.end(), [](const auto& x) { return x.marcado; }), 1);

    // The screen's functions: the linked one first with its situation, the others blocked.
    const auto grupos = permissoes.funcoes(p, tela);
    ASSERT_FALSE(grupos.empty());
    ASSERT_FALSE(grupos[0].funcoes.empty());
    EXPECT_EQ(grupos[0].funcoes[0].id, visualizar);
    EXPECT_EQ(grupos[0].funcoes[0].situacao, kSituacaoLiberado);
    int total = 0;
    for (const auto& g : grupos)
        for (const auto& f : g.funcoes) {
            ++total;
            // Functions without a row must still be listed, and as blocked: a missing grant and a
            // blocked one look the same to the editor.
            if (f.id != visualizar) {
                EXPECT_EQ(f.situacao, kSituacaoBloqueado);
            }
        }
    // Counts functions over all the groups. Adding a function to this screen changes the number
    // expected here.
    EXPECT_EQ(total, 5);
}

TEST_F(PerfilTest, AnOlderBlockedRowIsUpdatedNotDoubled)
{
    const std::int64_t p = novoPerfil(QStringLiteral("PORTARIA"));
    // Writes the blocked row directly, before any save. The save must then find it by profile and
    // function; inserting blindly would leave two rows with opposite situations.
    seg.addFuncaoPerfil(p, pesquisar, kSituacaoBloqueado);
    ASSERT_EQ(seg.gravarPermissaoFuncao(p, 2, tela, pesquisar, kSituacaoLiberado), R::Gravada);
    EXPECT_EQ(linhas("SEG_PERFIL_TELA_FUNCAO", p), 1);
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = %1").arg(p))->asInt64(),
              kSituacaoLiberado);
}

TEST_F(PerfilTest, RefusedSavesWriteNothing)
{
    // Each case needs its own login and profile, so the preparation is a function run inside the
    // loop and not while the table is being built.
    struct Caso {
        const char* nome;
        std::function<std::int64_t()> preparar;  // logs in; answers the profile to save
        std::function<std::int64_t()> funcao;
        std::int64_t situacao;
        R esperado;
        QString mensagem;
    };
    const Caso casos[] = {
        {"own profile", [] { return TQVFSecSistema::kPerfilAdministrador; },
         [this] { return pesquisar; }, kSituacaoBloqueado, R::PerfilProprio, qv::adm::kMsgPerfilProprio},
        {"no right to change profiles",
         [this] {
             // The user may view and search profiles but not alter them, and saves to a profile
             // that is not his own. The missing right is thus the only ground for refusal.
             logarComo(QStringLiteral("sem.direito"), perfilCom(QStringLiteral("LEITOR"), {visualizar, pesquisar}));
             return novoPerfil(QStringLiteral("OUTRO"));
         },
         [this] { return alterar; }, kSituacaoLiberado, R::SemDireito,
         comSuporte(MsgCadastro::kSemPermissaoFuncao)},
        {"last administrator",
         [this] {
             // Uses a user of another profile who does hold the right to alter. Otherwise the
             // refusal for one's own profile or for a missing right would apply instead of the one
             // meant here.
             logarComo(QStringLiteral("so.altera"), perfilCom(QStringLiteral("SO ALTERA"), {alterar}));
             return TQVFSecSistema::kPerfilAdministrador;
         },
         [this] { return alterar; }, kSituacaoBloqueado, R::SemAdministrador, qv::adm::kMsgSemAdministrador},
        {"profile not stored", [] { return std::int64_t{987654}; },
         [this] { return visualizar; }, kSituacaoLiberado, R::PerfilNaoGravado, qv::adm::kMsgPerfilNaoGravado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Builds a different login for each case from the first eight letters of its name: "own
        // profile" gives "adm.own.prof". New cases must therefore differ within those eight
        // letters.
        logar(criarUsuario(QStringLiteral("adm.%1").arg(QString::fromLatin1(c.nome).left(8).replace(QLatin1Char(' '), QLatin1Char('.'))),
                           TQVFSecSistema::kPerfilAdministrador));
        seg.setSistemaID(2);
        // Has to run before the snapshot, because preparing a case may itself add profiles and
        // grants.
        const std::int64_t perfil = c.preparar();
        const QStringList antes = retratoGrants();
        EXPECT_EQ(seg.gravarPermissaoFuncao(perfil, 2, tela, c.funcao(), c.situacao), c.esperado);
        EXPECT_EQ(retratoGrants(), antes);

        // Through the editor's save, the refusal is told.
        presenter->clear();
        // Repeats the same save through the editor's class, which answers with false and a message
        // where the security object returns a code. The presenter was cleared just before, so the
        // list must hold that one text.
        EXPECT_FALSE(qv::adm::TPermissoesPerfil(banco().db(), seg).gravar(perfil, 2, tela, c.funcao(), c.situacao));
        EXPECT_EQ(textos(), QStringList{c.mensagem});
        EXPECT_EQ(retratoGrants(), antes);
    }
}

TEST_F(PerfilTest, AFailureMidSaveLeavesTheGrantsAsTheyWere)
{
    const std::int64_t p = novoPerfil(QStringLiteral("FALHA"));
    const QStringList antes = retratoGrants();
    // The system and screen links go in first; the function that does not exist fails after them.
    EXPECT_ANY_THROW(seg.gravarPermissaoFuncao(p, 2, tela, 987654321, kSituacaoLiberado));
    // Compares the whole grant tables with the state before the call. If the links were committed
    // apart from the function row, they would remain here.
    EXPECT_EQ(retratoGrants(), antes);
    EXPECT_EQ(linhas("SEG_PERFIL_SISTEMA", p), 0);
}

TEST_F(PerfilTest, FunctionsOfInterleavedGroupsOpenAGroupNodeEachTime)
{
    const auto linha = [](std::int64_t grupo, const char* nome, std::int64_t id) {
        return qv::adm::TLinhaFuncaoPermissao{grupo, QLatin1String(nome), {id, {}, {}, kSituacaoBloqueado, {}}};
    };
    // Needs no database. The rows come with groups 1, 1, 2, 1, and a node is opened whenever the
    // group differs from the row before, giving the functions 10 and 11, then 12, then 13. The
    // rows are neither sorted nor merged.
    const auto grupos = qv::adm::agruparFuncoes({linha(1, "A", 10), linha(1, "A", 11), linha(2, "B", 12), linha(1, "A", 13)});
    ASSERT_EQ(grupos.size(), 3u);
    EXPECT_EQ(grupos[0].nome, QStringLiteral("A"));
    EXPECT_EQ(grupos[0].funcoes.size(), 2u);
    EXPECT_EQ(grupos[1].nome, QStringLiteral("B"));
    EXPECT_EQ(grupos[2].nome, QStringLiteral("A"));
    EXPECT_EQ(grupos[2].funcoes[0].id, 13);
}

// Deleting a profile and inactivating it through the situation button meet the same
// refusals; a refused operation leaves the profile active.
TEST_F(PerfilTest, DeletingOrInactivatingAProfileInUseOrOfAdministrationIsRefused)
{
    struct Caso {
        const char* nome;
        // The table is run once for each operation, so the same login would otherwise be created
        // twice. The suffix comes from the operation, as in "dono.excluir" and "dono.inativar".
        std::function<std::int64_t(const QString& sufixo)> perfil;  // logins end in sufixo
        QString recusa;  // empty: marked excluded
    };
    const Caso casos[] = {
        {"administrator profile", [](const QString&) { return TQVFSecSistema::kPerfilAdministrador; },
         qv::adm::kMsgExcluirPerfilAdministrador},
        {"own profile",
         [this](const QString& sufixo) {
             const std::int64_t p = perfilCom(QStringLiteral("PROPRIO"), {visualizar, alterar, pesquisar});
             // Grants the right to delete as well, so that the refusal comes from the profile
             // being the user's own and not from a missing right.
             seg.addFuncaoPerfil(p, funcao("FN_CAD_SEGPERFIL_EXCLUIR"), kSituacaoLiberado);
             logarComo(QStringLiteral("dono") + sufixo, p);
             return p;
         },
         qv::adm::kMsgExcluirPerfilProprio},
        {"profile of an active user",
         [this](const QString& sufixo) {
             // The user created here is not logged in. The profile is in use merely because an
             // active user has it.
             const std::int64_t p = novoPerfil(QStringLiteral("EM USO"));
             criarUsuario(QStringLiteral("usuario.ativo") + sufixo, p);
             return p;
         },
         qv::adm::kMsgExcluirPerfilEmUso},
        {"no delete right",
         [this](const QString& sufixo) {
             logarComo(QStringLiteral("sem.excluir") + sufixo, perfilCom(QStringLiteral("SEM EXCLUIR"), {visualizar, alterar, pesquisar}));
             return novoPerfil(QStringLiteral("ALVO"));
         },
         comSuporte(MsgCadastro::kSemPermissaoFuncao)},
        {"unused profile", [this](const QString&) { return novoPerfil(QStringLiteral("LIVRE")); }, QString()},
    };
    // A plain function pointer is enough, since the lambdas below capture nothing and get the
    // record as their argument.
    struct Operacao {
        const char* nome;
        bool (*executar)(qv::adm::TRegistroPerfilUsuario&);
    };
    const Operacao operacoes[] = {
        {"Excluir", [](qv::adm::TRegistroPerfilUsuario& r) { return r.Excluir(); }},
        {"INATIVAR", [](qv::adm::TRegistroPerfilUsuario& r) { return r.trocarSituacao(); }},
    };
    // Remembered before the loops, because some cases log in as another user and each case has to
    // start from the administrator.
    const std::int64_t administrador = idLogado.toLongLong();
    for (const Operacao& op : operacoes) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(op.nome) + ": " + c.nome);
            logar(administrador);
            seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);
            const std::int64_t perfil = c.perfil(QLatin1Char('.') + QString::fromLatin1(op.nome).toLower());
            presenter->clear();
            // Answers yes to the confirmation, so that a refusal comes from the rules and not from
            // the user declining.
            presenter->queueAnswer(qv::ui::mrYes);
            qv::adm::TRegistroPerfilUsuario registro(ambiente);
            // The record is created and loaded after the case has chosen its user, and loading
            // must succeed even for a profile that may not be deleted.
            ASSERT_TRUE(registro.GetSQL(QString::number(perfil)));
            EXPECT_EQ(op.executar(registro), c.recusa.isEmpty());
            const QStringList mostrados = textos();
            if (!c.recusa.isEmpty()) {
                // Looks for the refusal among the texts instead of demanding it alone, since the
                // confirmation question may be shown too.
                EXPECT_TRUE(mostrados.contains(c.recusa)) << mostrados.join(QLatin1Char('|')).toStdString();
            }
            // Read from the table, so it does not depend on what the record object holds: 2 after
            // an accepted operation, 1 after a refused one.
            EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from SEG_PERFIL where ID = %1").arg(perfil))->asInt64(),
                      c.recusa.isEmpty() ? 2 : 1);
        }
    }
}

// The server dropped the connection while the delete question was up: the profile's in-use
// check says so, in Portuguese, and the profile stays as it was.
TEST_F(PerfilTest, ConnectionLostAtTheDeleteCheckIsToldAndTheProfileStays)
{
    // Acts while a box is open, which the scripted presenter of the fixture is not used for here.
    // The first box shown triggers the drop; the texts are kept in the order shown.
    struct DerrubaNaPergunta final : qv::ui::MessagePresenter {
        int show(const qv::ui::MessageRequest& pedido) override
        {
            textos.append(pedido.text);
            // The exchange empties the member before calling it, so the connection is dropped
            // once. The second box, which reports the loss, must not cut the restored connection
            // again.
            if (const auto d = std::exchange(derrubar, {})) d();
            // The first button lets the deletion go on to the check that meets the lost
            // connection.
            return qv::ui::firstButton(pedido.buttons);
        }
        std::function<void()> derrubar;
        QStringList textos;
    };
    // Keeps the database failure handler in force until the end of the test, so the loss is turned
    // into the message expected below.
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);
    const std::int64_t perfil = novoPerfil(QStringLiteral("QUEDA"));
    qv::adm::TRegistroPerfilUsuario registro(ambiente);
    ASSERT_TRUE(registro.GetSQL(QString::number(perfil)));
    const auto caixas = std::make_shared<DerrubaNaPergunta>();
    caixas->derrubar = [this] { banco().derrubarConexao(); };
    // Put in force only after the profile has been loaded, so the first box it sees is the delete
    // question.
    const qv::ui::ScopedPresenter emUso{caixas};

    EXPECT_FALSE(registro.Excluir());
    // The question and the notice of the lost connection, in that order; a third box would mean
    // the failure was told twice.
    ASSERT_EQ(caixas->textos.size(), 2);
    EXPECT_EQ(caixas->textos[1], QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. "
                                                "Repita a operação.\nVerificar a função Excluir."));
    // This query also shows that the connection works again. The profile must still hold 1,
    // active.
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from SEG_PERFIL where ID = %1").arg(perfil))->asInt64(), 1);
}

// The row of a tree whose column holds the text.
int linhaCom(QTreeWidget* arvore, int coluna, const QString& texto)
{
    // Looks only at top-level rows and returns the first match, or -1 when there is none. Callers
    // that need a row check for that before using the index.
    for (int i = 0; i < arvore->topLevelItemCount(); ++i)
        if (arvore->topLevelItem(i)->text(coluna) == texto) return i;
    return -1;
}

TEST_F(PerfilTest, EditorWalksTheTreesAndSavesTheChosenFunction)
{
    qv::test::widgetApp();
    const std::int64_t p = novoPerfil(QStringLiteral("OPERADOR"));
    qv::adm::Tfrm_cad_perfilusuario janela(ambiente, tfEdicaoNormal);
    janela.resize(1000, 640);
    janela.show();
    // Runs the event loop briefly, so the window is laid out before its widgets are used.
    QTest::qWait(20);
    ASSERT_TRUE(janela.GetSQL(QString::number(p)));
    auto* sistemas = janela.findChild<QTreeWidget*>(QStringLiteral("tvSistema"));
    auto* telas = janela.findChild<QTreeWidget*>(QStringLiteral("tvTela"));
    auto* funcoes = janela.findChild<QTreeWidget*>(QStringLiteral("tvFuncao"));
    auto* painel = janela.findChild<QWidget*>(QStringLiteral("pnlFuncao"));
    auto* situacao = janela.findChild<QComboBox*>(QStringLiteral("cbxSituacao"));
    // The widgets are found by object name. Renaming one in the window gives a null pointer, and
    // the test stops here instead of dereferencing it.
    ASSERT_TRUE(sistemas && telas && funcoes && painel && situacao);

    // Ticking the system and the screen lists their contents; nothing is written by a tick.
    const int sistema = linhaCom(sistemas, 1, QStringLiteral("2"));
    ASSERT_GE(sistema, 0);
    EXPECT_EQ(telas->topLevelItemCount(), 0);
    // Ticking a row of the first tree fills the second, and ticking there fills the third, so the
    // order system, screen, function has to be kept.
    janela.marcar(sistemas, sistema, true);
    const int linhaTela = linhaCom(telas, 2, kTela);
    ASSERT_GE(linhaTela, 0);
    janela.marcar(telas, linhaTela, true);
    ASSERT_EQ(funcoes->topLevelItemCount(), 1);
    // The ticks so far are choices on the screen only; the link rows are written with the first
    // saved function.
    EXPECT_EQ(linhas("SEG_PERFIL_SISTEMA", p), 0);

    // A group node shows no panel; a function shows it with its situation and description.
    janela.escolherFuncao(0, -1);
    EXPECT_FALSE(painel->isVisible());
    QTreeWidgetItem* grupo = funcoes->topLevelItem(0);
    int filho = -1;
    // Finds the function by its name in column 1, so the test does not depend on the order of the
    // functions within the group.
    for (int i = 0; i < grupo->childCount(); ++i)
        if (grupo->child(i)->text(1) == QStringLiteral("FN_CAD_SEGPERFIL_VISUALIZAR")) filho = i;
    ASSERT_GE(filho, 0);
    janela.escolherFuncao(0, filho);
    EXPECT_TRUE(painel->isVisible());
    EXPECT_TRUE(painel->isEnabled());
    // No grant is stored yet, and a function without a row is shown as blocked.
    EXPECT_EQ(situacao->currentText(), QStringLiteral("BLOQUEADO"));

    situacao->setCurrentIndex(situacao->findText(QStringLiteral("LIBERADO")));
    // Clicks the real button, so the situation travels from the combo box through the window to
    // the database. The tree row must be refreshed by the same save, as grupo is read again
    // without a reload.
    QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("btnGravarFuncao")), Qt::LeftButton);
    EXPECT_EQ(grupo->child(filho)->text(3), QStringLiteral("LIBERADO"));
    EXPECT_EQ(linhas("SEG_PERFIL_SISTEMA", p), 1);
    EXPECT_EQ(linhas("SEG_PERFIL_TELA", p), 1);
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = %1").arg(p))->asInt64(),
              kSituacaoLiberado);
    qv::test::gravarTela(janela, QStringLiteral("adm_fm_cad_perfilusuario"));

    // The next load ticks what was linked.
    ASSERT_TRUE(janela.GetSQL(QString::number(p)));
    // Linked systems are listed first, so after the reload the system just granted is at index 0.
    EXPECT_EQ(sistemas->topLevelItem(0)->text(1), QStringLiteral("2"));
    EXPECT_EQ(sistemas->topLevelItem(0)->checkState(0), Qt::Checked);

    // A profile not stored yet cannot take grants.
    ASSERT_TRUE(janela.Novo());
    // Starting a new profile must clear the ticks of the one shown before; left in place, they
    // would suggest grants that the new profile does not have.
    for (int i = 0; i < sistemas->topLevelItemCount(); ++i) EXPECT_EQ(sistemas->topLevelItem(i)->checkState(0), Qt::Unchecked);
    janela.marcar(sistemas, linhaCom(sistemas, 1, QStringLiteral("2")), true);
    janela.marcar(telas, linhaCom(telas, 2, kTela), true);
    janela.escolherFuncao(0, 0);
    EXPECT_TRUE(painel->isVisible());
    // The function can still be looked at, so the panel is visible but disabled.
    EXPECT_FALSE(painel->isEnabled());
    // Calls the save directly, past the disabled panel, to show that the method itself refuses a
    // profile without a stored row.
    EXPECT_FALSE(janela.gravarFuncao(kSituacaoLiberado));
    janela.Cancelar();
}

}  // namespace

namespace {

// Uses the search description that belongs to the profile search, so its filter on the situation
// is tested without opening the window.
TEST_F(PerfilTest, SearchListsExcludedProfilesOnlyWhenAsked)
{
    const std::int64_t excluido = novoPerfil(QStringLiteral("ANTIGO"));
    banco().exec(QStringLiteral("update SEG_PERFIL set GEN_SITUACAO_ID = 2 where ID = %1").arg(excluido));
    // Runs the search with marcado as the value of its one field and returns the names found.
    // Empty leaves excluded profiles out, "1" brings them in. Names are trimmed so that padding
    // cannot make contains() miss a match.
    const auto listados = [this](const QString& marcado) {
        TExecutorPesquisa pesquisa(banco().db());
        pesquisa.executar(montarConsulta(qv::adm::descricaoPesquisaPerfil(), {marcado}));
        QStringList nomes;
        for (pesquisa.dataSet().first(); !pesquisa.dataSet().eof(); pesquisa.dataSet().next())
            nomes.append(pesquisa.dataSet().fieldByName(QStringLiteral("NM_PERFIL")).asString().trimmed());
        return nomes;
    };
    EXPECT_FALSE(listados(QString()).contains(QStringLiteral("ANTIGO")));
    // Guards the check above, which an empty result would also satisfy.
    EXPECT_FALSE(listados(QString()).isEmpty());
    EXPECT_TRUE(listados(QStringLiteral("1")).contains(QStringLiteral("ANTIGO")));
}

}  // namespace
