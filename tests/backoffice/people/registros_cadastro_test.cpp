/*
 * Exercises the person, e-mail, user and company records on a test database, without their
 * dialogs. A test starts a record with Novo, or with GetSQL and alterar, sets values, calls Gravar
 * or Excluir, and then checks the tables with SQL. The presenter plays the user: answers are
 * queued before the call that asks, and the texts it recorded are compared afterwards, so it is
 * cleared first. Searches are checked by running the built query through TExecutorPesquisa.
 */
#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/people/descricoes_cadastro.h"
#include "backoffice/people/registros_cadastro.h"
#include "tests/backoffice/registros_fixture.h"

namespace {

using qv::fb::Value;
using qv::test::RegistrosTest;
using namespace DepEntidade;
using namespace qv::test;

// People ----------------------------------------------------------------------------------------

TEST_F(RegistrosTest, NewPersonGetsItsDependentsAndKinds)
{
    // The flags are client, supplier and employee, in that order, so this person must end up with
    // two kind rows.
    const QString pessoa = novaPessoa(QStringLiteral("Maria"), {true, false, true});
    // The save adds one active row to each dependent table, even where nothing was entered for it,
    // such as the spouse or the workplace.
    for (const char* tabela : {"ENTIDADEFISICA", "ENTIDADEJURIDICA", "ENTIDADECONJUGE", "LOCALTRABALHOENTIDADE"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from %1 where FK_ENTIDADE = '%2' and FL_STATUS = 0")
                             .arg(QLatin1String(tabela), pessoa)),
                  1);
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADETIPO where FK_ENTIDADE = '%1'").arg(pessoa)), 2);
    // A step of 0 reads the generator without advancing it, so this matches only if the person
    // took the last number issued.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADE where ID = gen_id(GEN_PES_PESSOA_ID, 0)")), 1);

    // Unticking a kind deletes its row; ticking it again adds a new one.
    TRegistroEntidade r(ambiente);
    ASSERT_TRUE(r.GetSQL(pessoa));
    const auto tipos = r.tiposGravados();
    EXPECT_TRUE(tipos.cliente && !tipos.fornecedor && tipos.funcionario);
    ASSERT_TRUE(r.alterar());
    // Going from client and employee to client and supplier, one row stays, one is added and one
    // goes. A second client row would raise the next count to 3.
    r.setTipos({true, true, false});
    ASSERT_TRUE(r.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADETIPO where FK_ENTIDADE = '%1' and FK_TIPOENTIDADE in ('%2', '%3')")
                         .arg(pessoa, kCliente, kFornecedor)),
              2);
    // Counts over all persons, so it also relies on the schema bringing no employee of its own.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADETIPO where FK_TIPOENTIDADE = '%1'").arg(kFuncionario)), 0);
}

TEST_F(RegistrosTest, PersonChecksInTheirOrder)
{
    // The expected field is the name of a control on the dialog, not a column name.
    struct Caso {
        const char* nome;
        TRegistroEntidade::Tipos tipos;
        const char* nomePessoa;
        bool comTipoPessoa;
        QString mensagem;
        const char* campo;
    };
    // The first case breaks all three rules and must report only the missing kind. The second has
    // a name of two blanks, which must count as empty. The third has a name, so only the person
    // type is left to complain about.
    const Caso casos[] = {
        {"sem tipo de entidade antes de tudo", {}, "", false, TRegistroEntidade::kSemTipoEntidade, "cxCbxCliente"},
        {"sem nome", {true, false, false}, "  ", true, msgPreencherCampo(QStringLiteral("Nome da entidade")), "edtNM_ENTIDADE"},
        {"sem tipo de pessoa", {true, false, false}, "Ana", false, msgPreencherCampo(QStringLiteral("Tipo de pessoa")),
         "cbxFK_TIPOPESSOA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TRegistroEntidade r(ambiente);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("NM_ENTIDADE"), QString::fromLatin1(c.nomePessoa));
        if (c.comTipoPessoa) r.definirValor(QStringLiteral("FK_TIPOPESSOA"), kFisica_);
        r.setTipos(c.tipos);
        presenter->clear();
        EXPECT_FALSE(r.Gravar());
        // Comparing with a list of one text shows that Gravar stops at the first failed check
        // instead of collecting them.
        EXPECT_EQ(textos(), QStringList{c.mensagem});
        EXPECT_EQ(r.campoComErro(), QLatin1String(c.campo));
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADE where NM_ENTIDADE = 'Ana'")), 0);
}

TEST_F(RegistrosTest, FailingDependentLeavesNoPersonBehind)
{
    // Counts are taken before and compared after, because the schema may bring rows of its own; a
    // plain zero would not do.
    const char* const tabelas[] = {"ENTIDADE", "ENTIDADEFISICA", "ENTIDADEJURIDICA", "ENTIDADETIPO"};
    std::vector<qint64> antes;
    for (const char* tabela : tabelas) antes.push_back(contar(QStringLiteral("select count(*) from ") + QLatin1String(tabela)));
    TRegistroEntidade r(ambiente);
    ASSERT_TRUE(r.Novo());
    r.definirValor(QStringLiteral("NM_ENTIDADE"), QStringLiteral("Sem metade"));
    // The name with the underscore is the key of a person type. The one without it, below, sends
    // the value to the ENTIDADEFISICA row instead of the person's own.
    r.definirValor(QStringLiteral("FK_TIPOPESSOA"), kFisica_);
    // Longer than the column: refused when the natural-person row is posted, after the person.
    r.definirValor(QStringLiteral("NU_CPF"), QStringLiteral("123456789012345"), kFisica);
    r.setTipos({true, false, false});
    EXPECT_FALSE(r.Gravar());
    for (size_t i = 0; i < std::size(tabelas); ++i) {
        SCOPED_TRACE(tabelas[i]);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from ") + QLatin1String(tabelas[i])), antes[i]);
    }
    // The same object is saved again without a new Novo. A failed Gravar must leave it inserting,
    // with name, person type and kinds kept, so that correcting the number from 15 to 11
    // characters is enough.
    r.definirValor(QStringLiteral("NU_CPF"), QStringLiteral("12345678901"), kFisica);
    EXPECT_TRUE(r.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADEFISICA where NU_CPF = '12345678901'")), 1);
}

TEST_F(RegistrosTest, DeletingAPersonInactivatesItsRowsUnlessItHoldsAnActiveContract)
{
    const QString pessoa = novaPessoa(QStringLiteral("Carlos"), {true, false, false});
    TRegistroEntidade r(ambiente);
    ASSERT_TRUE(r.GetSQL(pessoa));
    // Contracts point to the person by the numeric ID, while the dependents use HANDLE25, so the
    // ID is taken from the loaded record. Situation 1 makes the contract active.
    const qint64 contrato = novoContrato(r.valor(QStringLiteral("ID")).asInt64(), 1);
    presenter->clear();
    // The user agrees to the deletion, so the refusal can only come from the contract.
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_FALSE(r.Excluir());
    EXPECT_TRUE(textos().contains(comSuporte(TRegistroEntidade::kContratoAtivo)));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADE where FL_STATUS = 0 and HANDLE25 = '%1'").arg(pessoa)), 1);

    // Only the contract's situation changes between the two attempts, which ties the different
    // outcome to it.
    banco().exec(QStringLiteral("update FAT_CONTRATO set GEN_SITUACAO_ID = 2 where ID = %1").arg(contrato));
    ASSERT_TRUE(r.GetSQL(pessoa));
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(r.Excluir());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADE where FL_STATUS = 1 and HANDLE25 = '%1'").arg(pessoa)), 1);
    // Deleting keeps the dependent rows and moves their FL_STATUS from 0 to 1; a physical delete
    // would give 0 here.
    for (const char* tabela : {"ENTIDADEFISICA", "ENTIDADEJURIDICA", "ENTIDADECONJUGE", "LOCALTRABALHOENTIDADE"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from %1 where FL_STATUS = 1 and FK_ENTIDADE = '%2'")
                             .arg(QLatin1String(tabela), pessoa)),
                  1);
    }
    // Kinds stay as they were.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADETIPO where FL_STATUS = 0 and FK_ENTIDADE = '%1'").arg(pessoa)),
              1);
}

TEST_F(RegistrosTest, PersonSearchListsEachPersonOnce)
{
    // Ana holds two kinds, so joining the persons to their kind rows without removing duplicates
    // would list her twice.
    novaPessoa(QStringLiteral("Ana Souza"), {true, true, false}, QStringLiteral("11122233344"));
    novaPessoa(QStringLiteral("Antonio"), {false, false, true});
    novaPessoa(QStringLiteral("Beatriz"), {true, false, false});
    // Every active person, as "Todos" lists them (the schema brings one of its own).
    QStringList todos;
    for (const auto& linha : banco().rows(QStringLiteral("select NM_ENTIDADE from ENTIDADE where FL_STATUS = 0 order by NM_ENTIDADE")))
        todos.append(linha[0].asString());
    struct Caso {
        const char* nome;
        TFiltroEntidade filtro;
        QStringList nomes;
    };
    // Ticked kinds widen the search: Beatriz is only a client, yet client plus supplier finds her.
    // No tick means no restriction. A CPF filter of 12 characters is ignored and lists everyone,
    // while the quoted text in the last case has 11 characters, so it is compared as a value and
    // matches nobody.
    const Caso casos[] = {
        {"todos", {TFiltroEntidade::Todos, {}, {}}, todos},
        {"prefixo do nome", {TFiltroEntidade::Nome, QStringLiteral("An"), {}}, {"Ana Souza", "Antonio"}},
        {"dois tipos marcados, uma linha", {TFiltroEntidade::Todos, {}, {true, true, false}}, {"Ana Souza", "Beatriz"}},
        {"funcionário", {TFiltroEntidade::Todos, {}, {false, false, true}}, {"Antonio"}},
        {"CPF", {TFiltroEntidade::CpfCnpj, QStringLiteral("11122233344"), {}}, {"Ana Souza"}},
        {"CPF de 12 caracteres lista todos", {TFiltroEntidade::CpfCnpj, QStringLiteral("111222333445"), {}}, todos},
        {"injeção no nome", {TFiltroEntidade::Nome, QStringLiteral("x' or 1=1 --"), {}}, {}},
        {"injeção no CPF", {TFiltroEntidade::CpfCnpj, QStringLiteral("1' or '1'='"), {}}, {}},
    };
    TExecutorPesquisa executor(banco().db());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executor.executar(montarPesquisaEntidade(c.filtro, kCliente, kFornecedor, kFuncionario));
        QStringList nomes;
        // The name is the second column of the search result. The lists are compared in order, so
        // the sort by name is checked too.
        for (const auto& linha : executor.dataSet().rows()) nomes.append(linha[1].asString());
        EXPECT_EQ(nomes, c.nomes);
    }
}

TEST_F(RegistrosTest, EmailDialogChecksOnlyWhileInserting)
{
    const QString pessoa = novaPessoa(QStringLiteral("Eva"), {true, false, false});
    const QString tipo = banco().scalar(QStringLiteral("select first 1 HANDLE25 from TIPOEMAIL"))->asString();
    TRegistroFilhoEntidade r(ambiente, TRegistroFilhoEntidade::Tipo::Email);
    // This gives the e-mail its owner; the saved row must carry the same key in FK_ENTIDADE.
    r.setEntidade(pessoa);
    ASSERT_TRUE(r.Novo());
    presenter->clear();
    // Both required values are missing, but only the address is reported. The type gets its turn
    // once the address is filled in, on the same record that is still inserting.
    EXPECT_FALSE(r.Gravar());
    EXPECT_EQ(textos(), QStringList{msgPreencherCampo(QStringLiteral("E-mail"))});
    r.definirValor(QStringLiteral("DE_EMAIL"), QStringLiteral("eva@exemplo.com.br"));
    presenter->clear();
    EXPECT_FALSE(r.Gravar());
    EXPECT_EQ(textos(), QStringList{msgPreencherCampo(QStringLiteral("Tipo de E-mail"))});
    r.definirValor(QStringLiteral("FK_TIPOEMAIL"), tipo);
    ASSERT_TRUE(r.Gravar());
    EXPECT_EQ(banco().scalar(QStringLiteral("select FK_ENTIDADE from EMAILENTIDADE"))->asString(), pessoa);
    ASSERT_TRUE(r.alterar());
    // While editing, an empty address is accepted, although the same emptiness stopped the first
    // save above.
    r.definirValor(QStringLiteral("DE_EMAIL"), QString());
    EXPECT_TRUE(r.Gravar());
}

// Users -----------------------------------------------------------------------------------------

TEST_F(RegistrosTest, PasswordsAreConfirmedExactlyAndStoredHashed)
{
    seg.setSistemaID(2);
    TRegistroUsuario r(ambiente);
    ASSERT_TRUE(r.Novo());
    r.definirValor(QStringLiteral("NM_LOGIN"), QStringLiteral("novo.usuario"));
    r.definirValor(QStringLiteral("SEG_PERFIL_ID"), 2);
    struct Caso {
        const char* nome;
        const char* senha;
        const char* confirmacao;
        bool grava;
    };
    // The third pair differs only by a leading blank, so trimming either text before comparing
    // would wrongly accept it. The last pair keeps that blank on both sides and must be saved.
    const Caso casos[] = {
        {"sem senha", "", "", false},
        {"diferentes", "abc123", "abc124", false},
        {"espaço só numa", " abc123", "abc123", false},
        {"iguais", " abc123", " abc123", true},
    };
    // One record goes through all the cases: each refusal leaves it inserting, and the last case
    // finally stores it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter->clear();
        r.setSenhas(QLatin1String(c.senha), QLatin1String(c.confirmacao));
        EXPECT_EQ(r.Gravar(), c.grava);
        if (!c.grava) {
            EXPECT_EQ(textos().size(), 1);
        }
    }
    const QString guardada = banco().scalar(QStringLiteral("select DE_SENHA from SEG_USUARIO where NM_LOGIN = 'novo.usuario'"))->asString();
    EXPECT_NE(guardada, QStringLiteral(" abc123"));
    // A separate security object logs in with the typed text, blank included, which shows that the
    // stored form can still be matched to it.
    TQVFSecSistema outro(banco().db());
    outro.setSistemaID(1);
    EXPECT_TRUE(outro.login(QStringLiteral("novo.usuario"), QStringLiteral(" abc123")));

    // An untouched password keeps what is stored, with an empty confirmation.
    ASSERT_TRUE(r.alterar());
    // Two empty texts were refused while inserting; while editing they mean no change, so the
    // stored text must stay identical.
    r.setSenhas(QString(), QString());
    EXPECT_TRUE(r.Gravar());
    EXPECT_EQ(banco().scalar(QStringLiteral("select DE_SENHA from SEG_USUARIO where NM_LOGIN = 'novo.usuario'"))->asString(),
              guardada);
}

TEST_F(RegistrosTest, UserSearchHidesDeletedUsersUntilAsked)
{
    seg.setSistemaID(2);
    TRegistroUsuario r(ambiente);
    ASSERT_TRUE(r.Novo());
    r.definirValor(QStringLiteral("NM_LOGIN"), QStringLiteral("sai"));
    r.definirValor(QStringLiteral("SEG_PERFIL_ID"), 2);
    r.setSenhas(QStringLiteral("x"), QStringLiteral("x"));
    ASSERT_TRUE(r.Gravar());
    presenter->queueAnswer(qv::ui::mrYes);
    ASSERT_TRUE(r.Excluir());
    TExecutorPesquisa executor(banco().db());
    // Taken after the deletion, so the deleted user is already left out. With deleted users
    // included, the search must give exactly one row more, which shows that Excluir keeps the row.
    const qint64 ativos = contar(QStringLiteral("select count(*) from SEG_USUARIO where GEN_SITUACAO_ID = 1"));
    executor.executar(montarPesquisaUsuario(false));
    EXPECT_EQ(executor.dataSet().recordCount(), ativos);
    executor.executar(montarPesquisaUsuario(true));
    EXPECT_EQ(executor.dataSet().recordCount(), ativos + 1);
}

TEST_F(RegistrosTest, CompanyOffersNoNewAndNoDelete)
{
    TRegistroCadastro r(ambiente, descricaoEmpresa());
    presenter->clear();
    EXPECT_FALSE(r.Novo());
    ASSERT_TRUE(r.GetSQL(QStringLiteral("i000000000000000000000001")));
    EXPECT_FALSE(r.Excluir());
    // One text comes from Novo and one from Excluir. No confirmation appears among them, so the
    // permission is checked before the user is asked anything.
    EXPECT_EQ(textos(), (QStringList{comSuporte(MsgCadastro::kSemPermissaoFuncao), comSuporte(MsgCadastro::kSemPermissaoFuncao)}));
}

}  // namespace
