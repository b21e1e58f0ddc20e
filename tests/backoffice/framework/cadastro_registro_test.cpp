/*
 * Drives the registration form's record object against a real Firebird database and checks both
 * the stored rows and what the operator is shown. A description (table, key kind, rights, one
 * dependent) goes into a RegistroTeste, which runs Novo or alterar, takes typed values, then
 * saves, cancels or deletes; SQL through banco() then reads the result back. Many tests run the
 * same steps over a HANDLE25 table and an ID table, since key, status column and status values
 * differ. The connection tests first install a TFalhaBanco and then break the link at a chosen
 * step. Boxes collect in the shared presenter, so tests clear it just before the step under test.
 */
#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/framework/cadastro_registro.h"
#include "core/un_falha_banco.h"
#include "platform/fb/statement.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/corte_commit.h"
#include "tests/support/proxy_tcp.h"

#include <functional>
#include <string>
#include <utility>

namespace {

using qv::fb::Value;

// Used both in the descriptions and when the fixture registers the screen and grants rights. The
// two must agree, or the rights checks would look for a screen that was not registered.
const QString kTela = QStringLiteral("FRM_TESTE");

// A HANDLE25 table with the audit columns and a dependent whose check refuses VALOR >= 100,
// and an ID table with its dependent.
const char* const kTabelas[] = {
    "create table TESTE_PAI (HANDLE25 char(25) not null primary key, NOME varchar(40), FL_STATUS integer,"
    " COD_USUARIO_INCLUIU integer, DT_INCLUIU timestamp, COD_USUARIO_ALTEROU varchar(25), DT_ALTEROU timestamp)",
    "create table TESTE_FILHO (HANDLE25 char(25) not null primary key, FK_PAI char(25), VALOR integer check (VALOR < 100),"
    " FL_STATUS integer)",
    "create table TESTE_ID (ID bigint not null primary key, HANDLE25 char(25), NOME varchar(40), GEN_SITUACAO_ID bigint)",
    "create table TESTE_ID_FILHO (ID bigint not null primary key, TESTE_ID_ID bigint, VALOR integer check (VALOR < 100),"
    " GEN_SITUACAO_ID bigint)",
    "create generator GEN_TESTE_ID",
    "create generator GEN_TESTE_ID_FILHO",
};

// Describes the HANDLE25 pair of tables. descricaoID() starts from this result and rewrites
// dependentes[0], so the dependent has to stay the first entry here.
TDescricaoCadastro descricaoHandle()
{
    TDescricaoCadastro d;
    d.nomeFormulario = QStringLiteral("Cadastro de teste");
    d.nomeTabela = QStringLiteral("TESTE_PAI");
    d.segNomeTela = kTela;
    // The radical is the common start of the four function names the fixture registers, such as
    // FN_TESTE_NOVO. Changing it here means changing those names and the grants in the rights test
    // too.
    d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_TESTE_"));
    TAcaoDataSet filho;
    filho.Key = QStringLiteral("HANDLE25");
    filho.ForeingKey = QStringLiteral("FK_PAI");
    filho.Table = QStringLiteral("TESTE_FILHO");
    filho.Open = filho.Post = filho.Edit = filho.Delete = filho.Commit = filho.ExbirInativos = true;
    d.dependentes.push_back(filho);
    return d;
}

// Turns the HANDLE25 description into the ID one by replacing only what differs: the tables, the
// key and link columns, and the generators. The screen name and the rights are inherited, so one
// set of registered functions serves both kinds.
TDescricaoCadastro descricaoID()
{
    TDescricaoCadastro d = descricaoHandle();
    d.nomeTabela = QStringLiteral("TESTE_ID");
    d.nomeGeneratorID = QStringLiteral("GEN_TESTE_ID");
    d.dependentes[0].Key = QStringLiteral("ID");
    d.dependentes[0].ForeingKey = QStringLiteral("TESTE_ID_ID");
    d.dependentes[0].Table = QStringLiteral("TESTE_ID_FILHO");
    d.dependentes[0].Genereitor = QStringLiteral("GEN_TESTE_ID_FILHO");
    return d;
}

// The screen's own writes: the dependent's link, as the screens fill it.
class RegistroTeste : public TRegistroCadastro {
public:
    using TRegistroCadastro::TRegistroCadastro;

protected:
    // Fills the link only while the dependent is being inserted, so an edit of an existing
    // dependent keeps the link it has. The key is read from the main row through colunaChave(),
    // which lets the same line serve ID and HANDLE25. The data set is dereferenced unchecked, so
    // this class needs a description that includes the matching dependent.
    bool depoisGravar() override
    {
        qv::fb::DataSet& filho = *dataSet(formID() ? QStringLiteral("TESTE_ID_FILHO") : QStringLiteral("TESTE_FILHO"));
        const QString fk = formID() ? QStringLiteral("TESTE_ID_ID") : QStringLiteral("FK_PAI");
        if (filho.state() == qv::fb::DataSet::State::Insert) filho.setFieldValue(fk, valor(colunaChave()));
        return true;
    }
};

// Loses the program's connection once, at the step the test names: the checks before the
// save (which then read the database) or the write itself.
class RegistroQueDerruba : public RegistroTeste {
public:
    enum class Passo { Verificacao, Gravacao };
    // The callback does the actual cutting and runs at most once in the object's life, so a test
    // can call Gravar twice on one object: the first meets the loss, the second goes through.
    RegistroQueDerruba(TAmbienteCadastro& ambiente, const TDescricaoCadastro& d, Passo passo, std::function<void()> derrubar)
        : RegistroTeste(ambiente, d), m_passo(passo), m_derrubar(std::move(derrubar))
    {
    }

protected:
    // Dropping the connection is not enough here: the query right after it makes this step the one
    // that meets the loss. Without it the break would first be noticed later, and the case would
    // no longer cover the checks before the save. The row itself is not used.
    bool validarDados() override
    {
        if (m_passo == Passo::Verificacao && derrubar())
            qv::fb::firstRow(transacao(), QStringLiteral("select count(*) from RDB$DATABASE"));
        return true;
    }
    // Cuts without reading anything, so the loss is left for the write that follows to run into.
    void antesGravar() override
    {
        if (m_passo == Passo::Gravacao) derrubar();
    }

private:
    // Empties m_derrubar before calling it, so later calls find nothing to run. The answer tells
    // whether this call did the cutting, and validarDados() uses it to send its query only that
    // once.
    bool derrubar()
    {
        const auto d = std::exchange(m_derrubar, {});
        if (d) d();
        return bool(d);
    }
    Passo m_passo;
    std::function<void()> m_derrubar;
};

class RegistroCadastroTest : public qv::test::CadastroTest {
protected:
    // googletest builds a new fixture object for each test, so the tables and the security entries
    // are set up ahead of every test body. The functions refer to the screen and the group
    // registered just above them.
    RegistroCadastroTest()
    {
        for (const char* sql : kTabelas) banco().exec(QLatin1String(sql));
        seg.registarTela(1, QStringLiteral("Teste"), kTela);
        seg.registarGrupoFuncao(QStringLiteral("Teste"), QStringLiteral("GR_TESTE"));
        for (const char* f : {"FN_TESTE_VISUALIZAR", "FN_TESTE_NOVO", "FN_TESTE_ALTERAR", "FN_TESTE_EXCLUIR"})
            seg.registarFuncao(1, kTela, QLatin1String(f), QLatin1String(f), QStringLiteral("GR_TESTE"), QString());
    }

    // A saved row with its dependent; answers its key.
    QString gravarLinha(TRegistroCadastro& r, const QString& nome, int valor)
    {
        // EXPECT is used because the ASSERT macros only compile in functions that return void. A
        // failure here is therefore reported but does not stop the caller, which goes on with
        // whatever key the form holds.
        EXPECT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("NOME"), nome);
        r.definirValor(QStringLiteral("VALOR"), valor, filhoDe(r));
        EXPECT_TRUE(r.Gravar());
        return r.chave();
    }

    // Makes the same choice by key kind as RegistroTeste::depoisGravar(); the table names in both
    // must match the descriptions.
    static QString filhoDe(const TRegistroCadastro& r)
    {
        return r.formID() ? QStringLiteral("TESTE_ID_FILHO") : QStringLiteral("TESTE_FILHO");
    }

    // The table name is joined into the SQL as it stands, so pass only the fixed names of this
    // test's tables.
    qint64 contar(const QString& tabela) { return banco().count(QStringLiteral("select count(*) from ") + tabela); }

    // Kept as members so that the case tables can hold plain pointers to them for the whole test.
    const TDescricaoCadastro handle = descricaoHandle();
    const TDescricaoCadastro id = descricaoID();
};

TEST_F(RegistroCadastroTest, FailedDependentLeavesNothingAndKeepsTheTypedValues)
{
    for (const TDescricaoCadastro* d : {&handle, &id}) {
        SCOPED_TRACE(d->nomeTabela.toStdString());
        RegistroTeste r(ambiente, *d);
        const QString filho = filhoDe(r);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("NOME"), QStringLiteral("Primeiro"));
        // The check allows only values under 100, so 500 makes the dependent's insert fail while
        // the main row alone would be acceptable. Finding no main row afterwards shows that both
        // writes stand or fall together.
        r.definirValor(QStringLiteral("VALOR"), 500, filho);
        presenter->clear();
        EXPECT_FALSE(r.Gravar());
        EXPECT_EQ(contar(d->nomeTabela), 0);
        EXPECT_EQ(contar(filho), 0);
        ASSERT_EQ(presenter->shown().size(), 1u);
        // Only the end of the text is compared, because what comes before it describes the
        // database's error.
        EXPECT_TRUE(presenter->shown()[0].text.endsWith(QStringLiteral("\nVerificar a função Gravar.")));
        // Still inserting, with what was typed: the user corrects and saves again.
        EXPECT_TRUE(r.inserindo());
        EXPECT_EQ(r.valor(QStringLiteral("NOME")).asString(), QStringLiteral("Primeiro"));
        EXPECT_EQ(r.valor(QStringLiteral("VALOR"), filho).asInteger(), 500);
        r.definirValor(QStringLiteral("VALOR"), 5, filho);
        EXPECT_TRUE(r.Gravar());
        EXPECT_EQ(contar(d->nomeTabela), 1);
        EXPECT_EQ(contar(filho), 1);

        // An edit that fails leaves the stored row as it was and the edit pending.
        ASSERT_TRUE(r.alterar());
        r.definirValor(QStringLiteral("NOME"), QStringLiteral("Mudado"));
        r.definirValor(QStringLiteral("VALOR"), 700, filho);
        EXPECT_FALSE(r.Gravar());
        // An unfiltered select is enough because each table holds exactly one row at this point.
        EXPECT_EQ(banco().scalar(QStringLiteral("select NOME from ") + d->nomeTabela)->asString(), QStringLiteral("Primeiro"));
        EXPECT_EQ(banco().scalar(QStringLiteral("select VALOR from ") + filho)->asInteger(), 5);
        EXPECT_EQ(r.estado(), fesAlteracao);
        EXPECT_EQ(r.valor(QStringLiteral("NOME")).asString(), QStringLiteral("Mudado"));
        // The form still shows 'Mudado' after the failed save. Cancelar has to bring back the
        // stored 'Primeiro', not the last typed value.
        EXPECT_TRUE(r.Cancelar());
        EXPECT_EQ(r.valor(QStringLiteral("NOME")).asString(), QStringLiteral("Primeiro"));
    }
}

// The server drops the program's attachment under a save: the user reads it in Portuguese,
// nothing is written, the typed values stay, and the next Gravar writes them.
TEST_F(RegistroCadastroTest, ConnectionLostUnderASaveIsToldKeepsTheTypedValuesAndTheNextSaveWrites)
{
    const QString kRestabelecida =
        QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.");
    // Declared ahead of the forms so that it outlives them, as locals are destroyed in reverse
    // order. The callback ignores the text it receives.
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    struct Caso {
        const char* nome;
        const TDescricaoCadastro* descricao;
        RegistroQueDerruba::Passo passo;
    };
    const Caso casos[] = {
        {"checks before the save, HANDLE25 table", &handle, RegistroQueDerruba::Passo::Verificacao},
        {"the write, HANDLE25 table", &handle, RegistroQueDerruba::Passo::Gravacao},
        {"the write, ID table", &id, RegistroQueDerruba::Passo::Gravacao},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rows are not cleared between cases, so counts are compared with the start of each case.
        // The second case, for example, begins with the one row the first left in TESTE_PAI and
        // ends with two.
        const qint64 antes = contar(c.descricao->nomeTabela);
        RegistroQueDerruba r(ambiente, *c.descricao, c.passo, [this] { banco().derrubarConexao(); });
        const QString filho = filhoDe(r);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("NOME"), QStringLiteral("Digitado"));
        r.definirValor(QStringLiteral("VALOR"), 7, filho);
        presenter->clear();
        EXPECT_FALSE(r.Gravar());
        ASSERT_EQ(presenter->shown().size(), 1u);
        // The whole text is compared: the reconnection message followed by the line naming the
        // function. The loss before the save, checked at the end of this test, is told without
        // that second line.
        EXPECT_EQ(presenter->shown()[0].text, kRestabelecida + QStringLiteral("\nVerificar a função Gravar."));
        EXPECT_EQ(contar(c.descricao->nomeTabela), antes);
        EXPECT_TRUE(r.inserindo());
        EXPECT_EQ(r.valor(QStringLiteral("NOME")).asString(), QStringLiteral("Digitado"));
        EXPECT_EQ(r.valor(QStringLiteral("VALOR"), filho).asInteger(), 7);
        // The callback was used up by the first attempt, so this save keeps its connection and
        // writes the values still on the form.
        EXPECT_TRUE(r.Gravar());
        EXPECT_EQ(contar(c.descricao->nomeTabela), antes + 1);
    }

    // Lost before the save begins: the rights check tells it, not as a missing right.
    RegistroTeste r(ambiente, handle);
    ASSERT_TRUE(r.Novo());
    r.definirValor(QStringLiteral("NOME"), QStringLiteral("Antes"));
    // Dropped directly rather than through a hook, so the first thing Gravar asks of the database
    // already meets the loss.
    banco().derrubarConexao();
    presenter->clear();
    EXPECT_FALSE(r.Gravar());
    // Comparing the full list shows that this is the only box, so no missing right is reported
    // beside it.
    EXPECT_EQ(textos(), QStringList{kRestabelecida});
    EXPECT_EQ(r.valor(QStringLiteral("NOME")).asString(), QStringLiteral("Antes"));
    EXPECT_TRUE(r.Gravar());
}

// The link breaks around the commit of a new row, through a proxy the test cuts. When the
// commit reached the server the form shows the stored row as saved, and saving is not repeated;
// when it did not, the typed values stay and the next Gravar writes the row once.
TEST_F(RegistroCadastroTest, LostCommitAnswerLeavesTheNewRowSavedOnce)
{
    const QString kGravada =
        QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. A operação foi gravada.");
    const QString kRepita =
        QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.\n"
                       "Verificar a função Gravar.");
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    // The proxy comes first because the program's connection is routed through its port, and by
    // reverse destruction it also goes last.
    qv::test::ProxyTcp proxy;
    qv::test::ProgramaPelaPorta programa(banco(), proxy.porta());
    using Momento = qv::test::CorteNoCommit::Momento;
    struct Caso {
        const char* nome;
        const TDescricaoCadastro* descricao;
        Momento momento;
    };
    const Caso casos[] = {
        {"HANDLE25 table, commit reached the server", &handle, Momento::DepoisDoCommit},
        {"ID table, commit reached the server", &id, Momento::DepoisDoCommit},
        {"HANDLE25 table, the commit never took effect", &handle, Momento::AntesDoCommit},
        {"ID table, the commit never took effect", &id, Momento::AntesDoCommit},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Expected outcome of the case: whether the commit took effect before the link broke. It
        // decides the return value, the message and the state the form should be left in.
        const bool gravado = c.momento == Momento::DepoisDoCommit;
        RegistroTeste r(ambiente, *c.descricao);
        const QString filho = filhoDe(r);
        const qint64 antes = contar(c.descricao->nomeTabela);
        const qint64 antesFilho = contar(filho);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("NOME"), QStringLiteral("Digitado"));
        r.definirValor(QStringLiteral("VALOR"), 7, filho);
        presenter->clear();
        {
            // The commit of the write to the dependent is the one held.
            const qv::test::CorteNoCommit corte(banco().alvo(), proxy, filho, c.momento);
            // The cut is armed before reconnecting, so the save runs on a connection opened
            // through the proxy while the cut is in place. The enclosing block ends the cut before
            // the results are examined.
            programa.reconectar();
            EXPECT_EQ(r.Gravar(), gravado);
            // Guards against a test that passes for the wrong reason: without a cut, an ordinary
            // save would return true as well.
            EXPECT_TRUE(corte.cortou());
        }
        EXPECT_EQ(textos(), QStringList{gravado ? kGravada : kRepita});
        EXPECT_EQ(r.valor(QStringLiteral("NOME")).asString(), QStringLiteral("Digitado"));
        EXPECT_EQ(r.valor(QStringLiteral("VALOR"), filho).asInteger(), 7);
        if (gravado) {
            EXPECT_EQ(r.estado(), fesVisualizacao);
            EXPECT_FALSE(r.emEdicao());
            // The form has already left the edit, so another Gravar is refused. The counts below
            // confirm that no second row was written.
            EXPECT_FALSE(r.Gravar());
        } else {
            EXPECT_TRUE(r.inserindo());
            EXPECT_EQ(contar(c.descricao->nomeTabela), antes);
            EXPECT_TRUE(r.Gravar());
        }
        // Both outcomes must meet here with exactly one new row: written by the interrupted save
        // in one case, by the repeated save in the other.
        EXPECT_EQ(contar(c.descricao->nomeTabela), antes + 1);
        EXPECT_EQ(contar(filho), antesFilho + 1);
        // The row on the form is the stored one: an edit saves over it.
        ASSERT_TRUE(r.alterar());
        r.definirValor(QStringLiteral("NOME"), QStringLiteral("Mudado"));
        EXPECT_TRUE(r.Gravar());
        EXPECT_EQ(banco().count(QStringLiteral("select count(*) from ") + c.descricao->nomeTabela
                                + QStringLiteral(" where NOME = 'Mudado'")),
                  1);
        // Renames the row so that the next case on the same table again finds exactly one
        // 'Mudado'. Cases one and three share TESTE_PAI, two and four share TESTE_ID.
        banco().exec(QStringLiteral("update ") + c.descricao->nomeTabela + QStringLiteral(" set NOME = 'Visto'"));
    }
}

// The link breaks around the commit of an edit, a deletion or a status change. After the
// reconnect what the operation wrote is read back: found, the operator is told it was saved and
// the form leaves the operation; not found, it is to be repeated, and repeating writes once (a
// dependent row added at Alterar keeps the key drawn for it).
TEST_F(RegistroCadastroTest, LostCommitAnswerOfAnEditDeletionOrStatusChangeIsReadBack)
{
    const QString kGravada =
        QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. A operação foi gravada.");
    const QString kRepita = QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.");
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    qv::test::ProxyTcp proxy;
    qv::test::ProgramaPelaPorta programa(banco(), proxy.porta());
    using Momento = qv::test::CorteNoCommit::Momento;
    enum class Operacao { Edicao, EdicaoComNovoDependente, Exclusao, TrocaSituacao };
    struct Caso {
        const char* nome;
        const TDescricaoCadastro* descricao;
        Operacao operacao;
        const char* funcao;  // named in the box of a failure
    };
    // The last column is the function the failure box names. A status change is reported under
    // Gravar, not under a name of its own.
    const Caso casos[] = {
        {"edit, HANDLE25 table", &handle, Operacao::Edicao, "Gravar"},
        {"edit, ID table", &id, Operacao::Edicao, "Gravar"},
        {"edit adding the missing dependent, ID table", &id, Operacao::EdicaoComNovoDependente, "Gravar"},
        {"edit adding the missing dependent, HANDLE25 table", &handle, Operacao::EdicaoComNovoDependente, "Gravar"},
        {"deletion, ID table", &id, Operacao::Exclusao, "Excluir"},
        {"status change, HANDLE25 table", &handle, Operacao::TrocaSituacao, "Gravar"},
    };
    for (const Caso& c : casos) {
        for (const Momento momento : {Momento::DepoisDoCommit, Momento::AntesDoCommit}) {
            const bool gravado = momento == Momento::DepoisDoCommit;
            SCOPED_TRACE(std::string(c.nome) + (gravado ? ", commit reached the server" : ", the commit never took effect"));
            RegistroTeste r(ambiente, *c.descricao);
            const QString filho = filhoDe(r);
            const QString tabela = c.descricao->nomeTabela;
            // Saved before the cut is armed, so this preparation is not what gets interrupted.
            QString cod = gravarLinha(r, QStringLiteral("Antes"), 1);
            if (c.operacao == Operacao::EdicaoComNovoDependente) {
                // Removes the dependent behind the form's back and then reloads by key, so the
                // form knows it is missing and the following edit has to add one.
                banco().exec(QStringLiteral("delete from ") + filho);
                ASSERT_TRUE(r.GetSQL(cod));
            }
            // Is 1 after gravarLinha(), or 0 when the dependent was just deleted for the case that
            // adds it again.
            const qint64 filhos = contar(filho);
            // What the operation does, and whether the database now holds it.
            const auto fazer = [&]() -> bool {
                switch (c.operacao) {
                case Operacao::Edicao:
                case Operacao::EdicaoComNovoDependente:
                    // This lambda runs a second time when the commit did not take effect. The form
                    // is then still editing with the typed values, so the retry only saves;
                    // starting the edit again would hide a form that had lost them.
                    if (!r.emEdicao()) {
                        EXPECT_TRUE(r.alterar());
                        r.definirValor(QStringLiteral("NOME"), QStringLiteral("Depois"));
                        r.definirValor(QStringLiteral("VALOR"), 2, filho);
                    }
                    return r.Gravar();
                // Excluir asks for confirmation, so the answer must be queued beforehand. It is
                // queued on each call, which gives the retry its own answer.
                case Operacao::Exclusao: presenter->queueAnswer(qv::ui::mrYes); return r.Excluir();
                case Operacao::TrocaSituacao: return r.trocarSituacao();
                }
                return false;
            };
            const auto feito = [&] {
                // For a deletion or a status change, done means that no row with this key is still
                // active. Active is 1 for an ID table and 0 for a HANDLE25 one, so the same query
                // serves a changed status and a removed row.
                if (c.operacao == Operacao::Exclusao || c.operacao == Operacao::TrocaSituacao)
                    return !banco().scalar(QStringLiteral("select 1 from ") + tabela + QStringLiteral(" where ") + r.colunaChave()
                                           + QStringLiteral(" = '") + cod + QStringLiteral("' and ") + r.colunaStatus()
                                           + QStringLiteral(" = ") + (r.formID() ? QStringLiteral("1") : QStringLiteral("0")))
                                .has_value();
                // An edit is done when exactly one row carries the new name; a second one would
                // mean the retry wrote twice.
                return banco().count(QStringLiteral("select count(*) from ") + tabela + QStringLiteral(" where NOME = 'Depois'")) == 1;
            };
            presenter->clear();
            {
                // The dependent's insert is the held write when the edit adds it.
                const QString cortada = c.operacao == Operacao::EdicaoComNovoDependente ? filho : tabela;
                const qv::test::CorteNoCommit corte(banco().alvo(), proxy, cortada, momento);
                programa.reconectar();
                EXPECT_EQ(fazer(), gravado);
                EXPECT_TRUE(corte.cortou());
            }
            QStringList mostrados = textos();
            // The confirmation question is recorded among the shown texts too. Taking it out lets
            // deletions be compared with the same single message as the other operations.
            mostrados.removeAll(MsgCadastro::kConfirmaExclusao);
            if (gravado) {
                EXPECT_EQ(mostrados, QStringList{kGravada});
                EXPECT_FALSE(r.emEdicao());
            } else {
                EXPECT_EQ(mostrados, QStringList{kRepita + QStringLiteral("\nVerificar a função ") + QLatin1String(c.funcao)
                                                + QLatin1Char('.')});
                // Confirms that the database really was left unchanged before the operation is
                // repeated, so the success that follows can only come from the retry.
                EXPECT_FALSE(feito());
                presenter->clear();
                EXPECT_TRUE(fazer());
            }
            EXPECT_TRUE(feito());
            // The edit that adds the dependent goes from none to exactly one, even after a retry.
            // The other operations keep the count, including the deletion, which here changes the
            // status and leaves the rows in place.
            const qint64 esperados = c.operacao == Operacao::EdicaoComNovoDependente ? 1 : filhos;
            EXPECT_EQ(contar(filho), esperados);
            // Both tables are emptied for the next round, since the cases share them and the check
            // for an edit expects a single 'Depois' row.
            banco().exec(QStringLiteral("delete from ") + filho);
            banco().exec(QStringLiteral("delete from ") + tabela);
        }
    }
}

// The server is still inside the commit of an edit when the check's bounded wait ends: the
// operator is told that the outcome is unknown and how to find out, never to repeat it.
TEST_F(RegistroCadastroTest, AnEditWhoseCommitCannotBeCheckedInTimeIsToldAsUnknown)
{
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    qv::test::ProxyTcp proxy;
    qv::test::ProgramaPelaPorta programa(banco(), proxy.porta());
    RegistroTeste r(ambiente, id);
    gravarLinha(r, QStringLiteral("Antes"), 1);
    ASSERT_TRUE(r.alterar());
    r.definirValor(QStringLiteral("NOME"), QStringLiteral("Depois"));
    presenter->clear();
    {
        // Holds the commit of the main row's update, as the edit changes NOME alone.
        const qv::test::CorteNoCommit corte(banco().alvo(), proxy, QStringLiteral("TESTE_ID"), qv::test::CorteNoCommit::Momento::Retido);
        programa.reconectar();
        EXPECT_FALSE(r.Gravar());
        EXPECT_TRUE(corte.cortou());
    }
    EXPECT_EQ(textos(), QStringList{QString::fromUtf8(qv::test::kTextoCorteIncerto) + QStringLiteral("\nVerificar a função Gravar.")});
    // The expected text above comes from a shared constant. This separate check still forbids
    // telling the operator to repeat, even if the wording of that constant changes.
    EXPECT_FALSE(textos().join(QString()).contains(QStringLiteral("Repita")));
    // With the outcome unknown, the form keeps what was typed.
    EXPECT_EQ(r.valor(QStringLiteral("NOME")).asString(), QStringLiteral("Depois"));
}

// Clerk A deletes the row clerk B is editing (or deleting): B is told in Portuguese that the
// row was removed at another station, and the form holds no row any more.
TEST_F(RegistroCadastroTest, ARowDeletedUnderAnEditIsToldAndTheFormReloads)
{
    struct Caso {
        const char* nome;
        const TDescricaoCadastro* descricao;
        bool excluir;
    };
    const Caso casos[] = {
        {"edit, HANDLE25 table", &handle, false},
        {"edit, ID table", &id, false},
        {"deletion, ID table", &id, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RegistroTeste b(ambiente, *c.descricao);
        const QString cod = gravarLinha(b, QStringLiteral("Compartilhado"), 3);
        if (!c.excluir) {
            ASSERT_TRUE(b.alterar());
            b.definirValor(QStringLiteral("NOME"), QStringLiteral("De B"));
        }
        // Plain SQL plays the other station: the form under test is not told that its row is gone.
        banco().exec(QStringLiteral("delete from ") + filhoDe(b));
        banco().exec(QStringLiteral("delete from ") + c.descricao->nomeTabela);
        presenter->clear();
        // An answer is queued only where a question will be asked; saving an edit does not ask
        // one.
        if (c.excluir) presenter->queueAnswer(qv::ui::mrYes);
        EXPECT_FALSE(c.excluir ? b.Excluir() : b.Gravar());
        QStringList mostrados = textos();
        mostrados.removeAll(MsgCadastro::kConfirmaExclusao);
        EXPECT_EQ(mostrados, QStringList{QStringLiteral("Este registro foi excluído em outra estação. "
                                                        "Os dados do formulário foram recarregados.")});
        EXPECT_FALSE(b.emEdicao());
        EXPECT_FALSE(b.temRegistro());
        // A save that finds its row missing must not put it back as a new one.
        EXPECT_EQ(contar(c.descricao->nomeTabela), 0);
        // The form goes on: a new row saves.
        gravarLinha(b, QStringLiteral("Nova"), 4);
        EXPECT_EQ(contar(c.descricao->nomeTabela), 1);
        banco().exec(QStringLiteral("delete from ") + filhoDe(b));
        banco().exec(QStringLiteral("delete from ") + c.descricao->nomeTabela);
    }
}

TEST_F(RegistroCadastroTest, CancelarAbandonsTheDependentsToo)
{
    RegistroTeste r(ambiente, handle);
    gravarLinha(r, QStringLiteral("Um"), 1);
    ASSERT_TRUE(r.alterar());
    // The value 9 satisfies the check on VALOR, so only the cancellation can bring back the stored
    // 1.
    r.definirValor(QStringLiteral("VALOR"), 9, QStringLiteral("TESTE_FILHO"));
    EXPECT_TRUE(r.Cancelar());
    EXPECT_TRUE(r.operacaoCancelada());
    EXPECT_EQ(r.valor(QStringLiteral("VALOR"), QStringLiteral("TESTE_FILHO")).asInteger(), 1);
    EXPECT_EQ(r.dataSet(QStringLiteral("TESTE_FILHO"))->state(), qv::fb::DataSet::State::Browse);
}

TEST_F(RegistroCadastroTest, KeyKindDecidesKeyAndStatusAndTheSoftDeleteReachesTheDependents)
{
    struct Caso {
        const TDescricaoCadastro* descricao;
        // Despite the names, the two queries do not stand for active and inactive: this one reads
        // the main table's status and the next one the dependent's.
        const char* ativo;
        const char* inativo;
    };
    const Caso casos[] = {
        {&handle, "select FL_STATUS from TESTE_PAI", "select FL_STATUS from TESTE_FILHO"},
        {&id, "select GEN_SITUACAO_ID from TESTE_ID", "select GEN_SITUACAO_ID from TESTE_ID_FILHO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao->nomeTabela.toStdString());
        RegistroTeste r(ambiente, *c.descricao);
        const QString chave = gravarLinha(r, QStringLiteral("Dois"), 2);
        if (r.formID()) {
            EXPECT_EQ(chave, banco().scalar(QStringLiteral("select ID from TESTE_ID"))->asString());
            // A step of 0 reads the generator without advancing it. Equality shows that the key is
            // the last number drawn, so none was drawn and lost after it.
            EXPECT_EQ(banco().scalar(QStringLiteral("select gen_id(GEN_TESTE_ID, 0) from RDB$DATABASE"))->asString(), chave);
            EXPECT_EQ(banco().scalar(QLatin1String(c.ativo))->asInteger(), 1);
            // The dependent got its own key and the link to the stored row.
            EXPECT_EQ(banco().scalar(QStringLiteral("select TESTE_ID_ID from TESTE_ID_FILHO"))->asString(), chave);
        } else {
            // A full 25 characters matters because the column is char(25): a shorter key would
            // come back padded with blanks and no longer compare equal.
            EXPECT_EQ(chave.size(), 25);
            EXPECT_EQ(chave, banco().scalar(QStringLiteral("select HANDLE25 from TESTE_PAI"))->asString());
            EXPECT_EQ(banco().scalar(QLatin1String(c.ativo))->asInteger(), 0);
            EXPECT_EQ(banco().scalar(QStringLiteral("select FK_PAI from TESTE_FILHO"))->asString(), chave);
        }
        ASSERT_TRUE(r.GetSQL(chave));
        presenter->queueAnswer(qv::ui::mrYes);
        EXPECT_TRUE(r.Excluir());
        EXPECT_EQ(r.estado(), fesVazio);
        // The deletion moves the status from 1 to 2 in an ID table and from 0 to 1 in a HANDLE25
        // one. The row stays, and the dependent follows with the same value.
        EXPECT_EQ(banco().scalar(QLatin1String(c.ativo))->asInteger(), r.formID() ? 2 : 1);
        EXPECT_EQ(banco().scalar(QLatin1String(c.inativo))->asInteger(), r.formID() ? 2 : 1);
        // Saving again makes it active.
        ASSERT_TRUE(r.alterar());
        EXPECT_TRUE(r.Gravar());
        EXPECT_EQ(banco().scalar(QLatin1String(c.ativo))->asInteger(), r.formID() ? 1 : 0);
    }
}

TEST_F(RegistroCadastroTest, StampsRecordTheLoggedUser)
{
    idLogado = QStringLiteral("37");
    RegistroTeste r(ambiente, handle);
    gravarLinha(r, QStringLiteral("Carimbo"), 3);
    EXPECT_EQ(banco().scalar(QStringLiteral("select COD_USUARIO_INCLUIU from TESTE_PAI"))->asInteger(), 37);
    EXPECT_FALSE(banco().scalar(QStringLiteral("select DT_INCLUIU from TESTE_PAI"))->isNull());
    // A new row carries only the inclusion stamp; the alteration stamp stays null until the first
    // edit.
    EXPECT_TRUE(banco().scalar(QStringLiteral("select COD_USUARIO_ALTEROU from TESTE_PAI"))->isNull());
    // The user changes between the two saves, so the stamps can be told apart: 41 must land in the
    // alteration column while the inclusion column keeps 37.
    idLogado = QStringLiteral("41");
    ASSERT_TRUE(r.alterar());
    EXPECT_TRUE(r.Gravar());
    EXPECT_EQ(banco().scalar(QStringLiteral("select COD_USUARIO_ALTEROU from TESTE_PAI"))->asString(), QStringLiteral("41"));
    EXPECT_EQ(banco().scalar(QStringLiteral("select COD_USUARIO_INCLUIU from TESTE_PAI"))->asInteger(), 37);
}

TEST_F(RegistroCadastroTest, EveryOperationTestsItsRight)
{
    const QString semDireito = comSuporte(MsgCadastro::kSemPermissaoFuncao);
    // Saves the row the later cases work on, before any restricted user is logged in.
    RegistroTeste carga(ambiente, handle);
    const QString chave = gravarLinha(carga, QStringLiteral("Três"), 3);
    // A profile granted only the listed functions.
    struct Caso {
        const char* nome;
        QStringList concedidas;
        // A plain function pointer, so the lambdas below must stay without captures to convert to
        // it.
        bool (*operacao)(TRegistroCadastro&, const QString&);
        bool esperado;
    };
    const auto novo = [](TRegistroCadastro& r, const QString&) { return r.Novo(); };
    const auto alterar = [](TRegistroCadastro& r, const QString& k) { return r.GetSQL(k) && r.alterar(); };
    const auto excluir = [](TRegistroCadastro& r, const QString& k) { return r.GetSQL(k) && r.Excluir(); };
    const auto visualizar = [](TRegistroCadastro& r, const QString&) { return r.podeVisualizar(); };
    // Most refused cases grant a different right instead of none, which shows that one right does
    // not stand in for another.
    const Caso casos[] = {
        {"Novo concedido", {"FN_TESTE_NOVO"}, novo, true},
        {"Novo recusado", {"FN_TESTE_ALTERAR"}, novo, false},
        {"alterar concedido", {"FN_TESTE_ALTERAR"}, alterar, true},
        {"alterar recusado", {"FN_TESTE_NOVO"}, alterar, false},
        {"Excluir concedido", {"FN_TESTE_EXCLUIR"}, excluir, true},
        {"Excluir recusado", {"FN_TESTE_VISUALIZAR"}, excluir, false},
        {"visualizar concedido", {"FN_TESTE_VISUALIZAR"}, visualizar, true},
        {"visualizar recusado", {}, visualizar, false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::int64_t usuario = criarUsuario(QStringLiteral("gerente%1").arg(++n), 2);
        // Profile 2 is shared by the users of all the cases, so its earlier grants are wiped
        // first; otherwise rights would pile up from case to case.
        banco().exec(QStringLiteral("delete from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = 2"));
        // A granted deletion leaves the row inactive, and the refused cases expect to find 0, so
        // the status is reset each time.
        banco().exec(QStringLiteral("update TESTE_PAI set FL_STATUS = 0"));
        for (const QString& f : c.concedidas) conceder(2, kTela, f);
        logar(usuario);
        RegistroTeste r(ambiente, handle);
        presenter->clear();
        presenter->queueAnswer(qv::ui::mrYes);
        EXPECT_EQ(c.operacao(r, chave), c.esperado);
        // Looks for the refusal among the texts instead of comparing the whole list, because a
        // granted deletion shows its question as well.
        EXPECT_EQ(textos().contains(semDireito), !c.esperado);
        if (!c.esperado) {
            EXPECT_FALSE(r.emEdicao());
            EXPECT_EQ(banco().scalar(QStringLiteral("select FL_STATUS from TESTE_PAI"))->asInteger(), 0);
        }
    }

    // The right is tested again at the save: a grant withdrawn meanwhile saves nothing.
    RegistroTeste r(ambiente, handle);
    // The user logged in by the last case is still in force, so changing profile 2's grants
    // changes what this form may do.
    banco().exec(QStringLiteral("delete from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = 2"));
    conceder(2, kTela, QStringLiteral("FN_TESTE_NOVO"));
    ASSERT_TRUE(r.Novo());
    banco().exec(QStringLiteral("delete from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = 2"));
    presenter->clear();
    EXPECT_FALSE(r.Gravar());
    EXPECT_EQ(textos(), QStringList{semDireito});
    // The one row is the one saved at the start. The granted Novo above was never saved, so it
    // added nothing.
    EXPECT_EQ(contar(QStringLiteral("TESTE_PAI")), 1);
}

TEST_F(RegistroCadastroTest, PhysicalDeleteAndItsGuard)
{
    struct Caso {
        const char* nome;
        bool inativa;
        // Guards only physical deletion. With inativa set, the third case succeeds although
        // deletion is disabled, and the rows remain.
        bool permiteExcluir;
        qint64 linhas;
        bool resultado;
    };
    const Caso casos[] = {
        {"apaga", false, true, 0, true},
        {"apagar desabilitado", false, false, 1, false},
        {"inativa mesmo com apagar desabilitado", true, false, 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Emptied so that linhas can be compared as an absolute count, 0 or 1, for both tables.
        banco().exec(QStringLiteral("delete from TESTE_FILHO"));
        banco().exec(QStringLiteral("delete from TESTE_PAI"));
        RegistroTeste r(ambiente, handle);
        r.setInativaOnExcluir(c.inativa);
        r.setPermiteExcluir(c.permiteExcluir);
        gravarLinha(r, QStringLiteral("Quatro"), 4);
        presenter->clear();
        presenter->queueAnswer(qv::ui::mrYes);
        EXPECT_EQ(r.Excluir(), c.resultado);
        EXPECT_EQ(contar(QStringLiteral("TESTE_PAI")), c.linhas);
        EXPECT_EQ(contar(QStringLiteral("TESTE_FILHO")), c.linhas);
        EXPECT_EQ(textos().contains(comSuporte(MsgCadastro::kExcluirDesabilitado)), !c.resultado);
    }
    // "No" to the question deletes nothing.
    RegistroTeste r(ambiente, handle);
    r.setInativaOnExcluir(false);
    gravarLinha(r, QStringLiteral("Cinco"), 5);
    presenter->queueAnswer(qv::ui::mrNo);
    EXPECT_FALSE(r.Excluir());
    // Filtered by name because the last case of the loop leaves its own row in the table.
    EXPECT_EQ(banco().count(QStringLiteral("select count(*) from TESTE_PAI where NOME = 'Cinco'")), 1);
}

TEST_F(RegistroCadastroTest, UnknownKeyLoadsNothingAndTheOperationsDoNothing)
{
    RegistroTeste r(ambiente, handle);
    // True although the key matches nothing: the result does not tell whether a row was found, so
    // callers must ask temRegistro().
    EXPECT_TRUE(r.GetSQL(QStringLiteral("nao-existe")));
    EXPECT_FALSE(r.temRegistro());
    EXPECT_FALSE(r.alterar());
    EXPECT_EQ(r.estado(), fesVazio);
    EXPECT_FALSE(r.Excluir());
    EXPECT_FALSE(r.Gravar());
    EXPECT_FALSE(r.Cancelar());
}

TEST_F(RegistroCadastroTest, SearchValuesNeverBecomeSql)
{
    RegistroTeste r(ambiente, handle);
    gravarLinha(r, QStringLiteral("Ana"), 1);
    gravarLinha(r, QStringLiteral("Bruno"), 2);
    TDescricaoPesquisa pesquisa;
    // The always-true condition gives the base query its where clause, so each filter can simply
    // append a piece beginning with "and".
    pesquisa.sqlBase = QStringLiteral("select HANDLE25, NOME from TESTE_PAI where 0 = 0");
    pesquisa.ordem = QStringLiteral(" order by NOME");
    pesquisa.filtros = {{QStringLiteral("Nome"), QStringLiteral("edtNome"), QStringLiteral(" and NOME like :NOME"),
                         QStringLiteral("NOME"), TFiltroPesquisa::Comparacao::Prefixo, false, false},
                        {QStringLiteral("Igual"), QStringLiteral("edtIgual"), QStringLiteral(" and NOME = :IGUAL"),
                         QStringLiteral("IGUAL"), TFiltroPesquisa::Comparacao::Igual, false, false}};
    struct Caso {
        const char* nome;
        // Matched to the filters by position: the first value belongs to the prefix filter, the
        // second to the equality filter.
        std::vector<QString> valores;
        int linhas;
    };
    // If the typed text were joined into the SQL, x' or 1=1 -- would close the quote, add a
    // condition true for every row and comment out the rest, returning both rows. Bound as a
    // parameter it is only an odd name that matches none, hence 0.
    const Caso casos[] = {
        {"sem filtro", {QString(), QString()}, 2},
        {"prefixo", {QStringLiteral("Br"), QString()}, 1},
        {"igual com espaços", {QString(), QStringLiteral("  Ana ")}, 1},
        {"injeção no prefixo", {QStringLiteral("x' or 1=1 --"), QString()}, 0},
        {"injeção no igual", {QString(), QStringLiteral("x' or 1=1 --")}, 0},
        {"injeção com aspas duplas", {QString(), QStringLiteral("\" or \"\"=\"")}, 0},
    };
    // One executor serves all the cases, so each run must replace the previous result; leftover
    // rows would show in the next count.
    TExecutorPesquisa executor(banco().db());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executor.executar(montarConsulta(pesquisa, c.valores));
        EXPECT_EQ(executor.dataSet().recordCount(), c.linhas);
    }
}

}  // namespace

namespace {

TEST_F(RegistroCadastroTest, SavingARowWithoutStatusColumnWarnsAndStillSaves)
{
    banco().exec(QStringLiteral("create table TESTE_SEM_STATUS (HANDLE25 char(25) not null primary key, NOME varchar(40))"));
    TDescricaoCadastro d = descricaoHandle();
    d.nomeTabela = QStringLiteral("TESTE_SEM_STATUS");
    // The new table has no dependents, and the rights still apply because the screen and function
    // names come from descricaoHandle().
    d.dependentes.clear();
    // The base class is used directly because RegistroTeste::depoisGravar() needs the dependent's
    // data set, which this description does not have.
    TRegistroCadastro r(ambiente, d);
    ASSERT_TRUE(r.Novo());
    r.definirValor(QStringLiteral("NOME"), QStringLiteral("Sem status"));
    presenter->clear();
    EXPECT_TRUE(r.Gravar());
    // The missing status column is a warning only: the text is shown once, Gravar still answers
    // true and the row is stored.
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Campo status do registro não localizado.\nReincie o formulário e tente novamente.")});
    EXPECT_EQ(banco().count(QStringLiteral("select count(*) from TESTE_SEM_STATUS where NOME = 'Sem status'")), 1);
}

}  // namespace
