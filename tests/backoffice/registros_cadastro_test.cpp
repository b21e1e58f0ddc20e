/*
 * Exercises the records and searches for vehicle blocks, access cards, persons, e-mails, users and
 * the company on a test database, plus the repeated reading of a card. The fixture defined here
 * adds helpers that save a person, insert a contract and count rows. Tests move a record through
 * Novo or alterar to Gravar, or through Excluir, and then look at the tables directly. User
 * answers are queued on the presenter before the call that needs them, and the texts it gathered
 * since the last clear are compared afterwards.
 */
#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/parking/descricoes_estacionamento.h"
#include "backoffice/parking/leitura_cartao.h"
#include "backoffice/parking/registros_estacionamento.h"
#include "backoffice/people/descricoes_cadastro.h"
#include "backoffice/people/registros_cadastro.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/leitor_roteirizado.h"

#include <deque>

namespace {

using qv::test::LeitorRoteirizado;

using qv::fb::Value;
using namespace DepEntidade;

// These two are person types, stored in FK_TIPOPESSOA. The three after them are kinds of entity,
// stored in FK_TIPOENTIDADE. Some texts are the same in both groups, so a mix-up would not show in
// the value itself.
const QString kFisica_ = QStringLiteral("I000000000000000000000001");
const QString kJuridica_ = QStringLiteral("I000000000000000000000002");
const QString kCliente = QStringLiteral("I000000000000000000000001");
const QString kFornecedor = QStringLiteral("I000000000000000000000002");
const QString kFuncionario = QStringLiteral("I000000000000000000000003");

// Shared base of the tests below. The database, the environment, the presenter and the generator
// helper come from the base class; the methods here only prepare or count data.
class RegistrosTest : public qv::test::CadastroTest {
protected:
    // A saved person of those kinds; answers its HANDLE25.
    QString novaPessoa(const QString& nome, TRegistroEntidade::Tipos tipos, const QString& cpf = {})
    {
        // The checks in this helper are EXPECT and not ASSERT, because ASSERT returns without a
        // value and so compiles only in functions returning void. After a failure the helper
        // carries on and still answers a key.
        TRegistroEntidade r(ambiente);
        EXPECT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("NM_ENTIDADE"), nome);
        r.definirValor(QStringLiteral("FK_TIPOPESSOA"), kFisica_);
        // The CPF belongs to the natural-person dependent, hence the third argument. An omitted
        // CPF leaves that column untouched.
        if (!cpf.isEmpty()) r.definirValor(QStringLiteral("NU_CPF"), cpf, kFisica);
        r.setTipos(tipos);
        EXPECT_TRUE(r.Gravar());
        return r.chave();
    }

    qint64 contar(const QString& sql) { return banco().count(sql); }

    // A contract of the person (by its ID) in that situation; answers the contract's ID.
    qint64 novoContrato(qint64 pessoa, int situacao)
    {
        // The product is inserted first because the contract refers to its ID.
        const qint64 produto = gerar("GEN_FAT_PRODUTO_ID");
        banco().exec(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID)"
                                    " values (%1, 'MENSALIDADE', 1, 1)")
                         .arg(produto));
        const qint64 contrato = gerar("GEN_FAT_CONTRATO_ID");
        // Each arg call fills the lowest marker left, so the order of the calls must follow %1 to
        // %4: contract, person, product, situation.
        banco().exec(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC,"
                                    " VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID)"
                                    " values (%1, %2, current_date, current_timestamp, 5, 150, %3, %4)")
                         .arg(contrato)
                         .arg(pessoa)
                         .arg(produto)
                         .arg(situacao));
        return contrato;
    }
};

// Vehicle blocks --------------------------------------------------------------------------------

TEST_F(RegistrosTest, NewBlockIsInForceFromNowAndExcluirRemovesIt)
{
    TRegistroBloqueio r(ambiente);
    // One second is taken off the server time to leave room for rounding. If the server says
    // 10:00:05.7 and the block's time is cut to 10:00:05, it is still later than 10:00:04.7. Using
    // the server's clock avoids a difference with the local one.
    const QDateTime antes = banco().db().getDataHoraServidor().addSecs(-1);
    ASSERT_TRUE(r.Novo());
    // For a block, 0 in FL_ATIVO means in force, which is the value a new one starts with.
    EXPECT_EQ(r.valor(QStringLiteral("FL_ATIVO")).asInteger(), 0);
    EXPECT_GE(r.valor(QStringLiteral("DH_BLOQUEIO")).asDateTime(), antes);
    r.definirValor(QStringLiteral("DE_PLACA"), QStringLiteral("ABC1234"));
    r.definirValor(QStringLiteral("TX_MOTIVO"), QStringLiteral("Furto"));
    ASSERT_TRUE(r.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_BLOQUEIO where DE_PLACA = 'ABC1234' and FL_ATIVO = 0")), 1);
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(r.Excluir());
    // Counts the whole table: unlike persons, users and cards, a block is physically deleted.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_BLOQUEIO")), 0);
}

TEST_F(RegistrosTest, BlockSearchComparesThePlateExactly)
{
    // The first two plates differ only in the last character, so a search by prefix or by
    // similarity would return too many rows.
    for (const char* placa : {"ABC1234", "ABC1235", "XYZ0001"}) {
        TRegistroBloqueio r(ambiente);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("DE_PLACA"), QString::fromLatin1(placa));
        r.definirValor(QStringLiteral("TX_MOTIVO"), QStringLiteral("Furto"));
        ASSERT_TRUE(r.Gravar());
    }
    struct Caso {
        const char* placa;
        int linhas;
    };
    // An empty plate lists all three. Blanks around the text and lower case are evened out before
    // comparing, so the second case finds ABC1234. Six characters of a plate match nothing, and
    // the quoted text is compared as a plate like the others.
    const Caso casos[] = {{"", 3}, {" abc1234 ", 1}, {"ABC123", 0}, {"'or''='", 0}};
    TExecutorPesquisa executor(banco().db());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.placa);
        executor.executar(montarConsulta(pesquisaBloqueio(), {QLatin1String(c.placa)}));
        EXPECT_EQ(executor.dataSet().recordCount(), c.linhas);
    }
}

// Access cards ----------------------------------------------------------------------------------

TEST_F(RegistrosTest, CardNumbersAreCheckedOnEveryPath)
{
    // This card stays in the table for the whole test, as the owner of the number that the fourth
    // case tries to take. Its ten digits are also the longest number accepted.
    TRegistroCartao primeiro(ambiente);
    ASSERT_TRUE(primeiro.Novo());
    ASSERT_TRUE(primeiro.definirNumero(QStringLiteral("1234567890")));
    ASSERT_TRUE(primeiro.Gravar());
    struct Caso {
        const char* nome;
        const char* numero;
        QString mensagem;
    };
    // An empty message marks the case that must succeed. The texts for a malformed number carry
    // the support suffix, while the one for a number already in use does not.
    const Caso casos[] = {
        {"letras", "12AB", comSuporte(TRegistroCartao::kNumeroInvalido)},
        {"mais de 10 dígitos", "12345678901", comSuporte(TRegistroCartao::kNumeroInvalido)},
        {"negativo", "-5", comSuporte(TRegistroCartao::kNumeroInvalido)},
        {"de outro cartão", "1234567890", TRegistroCartao::kJaCadastrado},
        {"válido", "99", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TRegistroCartao r(ambiente);
        ASSERT_TRUE(r.Novo());
        presenter->clear();
        // This is the first path: the number is checked as soon as it is set.
        EXPECT_EQ(r.definirNumero(QLatin1String(c.numero)), c.mensagem.isEmpty());
        // Stored directly (as a read would), the save refuses it the same way.
        r.definirValor(QStringLiteral("NU_SMARTCARD"), QString::fromLatin1(c.numero));
        EXPECT_EQ(r.Gravar(), c.mensagem.isEmpty());
        // A bad number is refused twice, once when set and once when saved, so the same text is
        // expected two times.
        const QStringList esperadas = c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem, c.mensagem};
        EXPECT_EQ(textos(), esperadas);
    }
    // Only the first card and number 99 were stored; none of the four refused numbers left a row.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_SMARTCARD")), 2);
    // Its own number is no conflict when the card is saved again.
    ASSERT_TRUE(primeiro.alterar());
    EXPECT_TRUE(primeiro.Gravar());
}

TEST_F(RegistrosTest, BlockedCardStaysBlockedAndADeletedCardLosesItsLinks)
{
    // The first half shows that saving an edited card does not put its situation back to 1, the
    // value a new card starts with.
    TRegistroCartao r(ambiente);
    ASSERT_TRUE(r.Novo());
    EXPECT_EQ(r.valor(QStringLiteral("GEN_SITUACAO_ID")).asInteger(), 1);
    r.definirNumero(QStringLiteral("555"));
    r.definirValor(QStringLiteral("GEN_SITUACAO_ID"), 5);
    ASSERT_TRUE(r.Gravar());
    ASSERT_TRUE(r.alterar());
    ASSERT_TRUE(r.Gravar());
    const QString id = r.chave();
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from ACS_SMARTCARD where ID = ") + id)->asInteger(), 5);

    TRegistroEntidade pessoa(ambiente);
    // The helper answers the HANDLE25, but the tables filled below need the numeric ID, so the
    // person is loaded to read it.
    ASSERT_TRUE(pessoa.GetSQL(novaPessoa(QStringLiteral("Titular"), {true, false, false})));
    const qint64 idPessoa = pessoa.valor(QStringLiteral("ID")).asInt64();
    const qint64 credenciado = gerar("GEN_ACS_CREDENCIADO_ID");
    // The link needs a holder, and the holder needs a person and a contract. The contract is
    // inserted while the arguments are built, so it exists before this statement runs.
    banco().exec(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID,"
                                " NU_ACESSOSSIMULTANEOS, GEN_SITUACAO_ID) values (%1, %2, %3, 1, 1, 1)")
                     .arg(credenciado)
                     .arg(idPessoa)
                     .arg(novoContrato(idPessoa, 1)));
    // Links the card to the holder with situation 1, which Excluir must then end.
    banco().exec(QStringLiteral("insert into ACS_CRED_SMARTCARD (ID, ACS_CREDENCIADO_ID, ACS_SMARTCARD_ID, GEN_SITUACAO_ID)"
                                " values (gen_id(GEN_ACS_CRED_SMARTCARD_ID, 1), %1, %2, 1)")
                     .arg(credenciado)
                     .arg(id));
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(r.Excluir());
    // The card's row is kept and moves to situation 2, even though it was at 5 before.
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from ACS_SMARTCARD where ID = ") + id)->asInteger(), 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_CRED_SMARTCARD where GEN_SITUACAO_ID = 1")), 0);
}

TEST_F(RegistrosTest, CardIsTakenAfterThreeEqualReads)
{
    // Stands in for the database lookup: only 777 counts as already registered.
    const auto cadastrado = [](const QString& n) { return n == QLatin1String("777"); };
    // The readings are what the scripted reader returns in turn, and the answers go to the prompts
    // in the order they appear. No number means the user gave up.
    struct Caso {
        const char* nome;
        std::deque<QString> leituras;
        std::vector<int> respostas;
        std::optional<QString> numero;
        QStringList perguntas;
    };
    const QString r = MsgCartao::kRetire;
    // Three equal readings need two prompts to take the card away, one between each pair. A
    // registered number is reported after the first reading, before any such prompt. In the last
    // case the readings are 42, 43, 42, 42: the mismatch is reported, the user tries again, and
    // two more prompts lead to 42 being accepted.
    const Caso casos[] = {
        {"três leituras iguais", {"42", "42", "42"}, {}, QStringLiteral("42"), {r, r}},
        {"já cadastrado, desiste", {"777"}, {qv::ui::mrNo}, std::nullopt, {MsgCartao::kJaCadastrado}},
        {"sem cartão, tenta de novo", {"", "42", "42", "42"}, {qv::ui::mrYes}, QStringLiteral("42"),
         {MsgCartao::kSemCartao, r, r}},
        {"releitura diferente, desiste", {"42", "43"}, {qv::ui::mrOk, qv::ui::mrNo}, std::nullopt, {r, MsgCartao::kFalhou}},
        {"releitura diferente, repete", {"42", "43", "42", "42"}, {qv::ui::mrOk, qv::ui::mrYes}, QStringLiteral("42"),
         {r, MsgCartao::kFalhou, r, r}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter->clear();
        // In the mismatch cases the first answer is for the prompt to take the card away and the
        // second for the failure question. Where fewer answers are queued than prompts expected,
        // the presenter's own default serves for the rest.
        for (int resposta : c.respostas) presenter->queueAnswer(resposta);
        LeitorRoteirizado leitor(c.leituras);
        EXPECT_EQ(lerCartaoVerificado(leitor, cadastrado), c.numero);
        EXPECT_EQ(textos(), c.perguntas);
    }
}

// People ----------------------------------------------------------------------------------------

TEST_F(RegistrosTest, NewPersonGetsItsDependentsAndKinds)
{
    // Client and employee are ticked and supplier is not, which gives the two kind rows counted
    // below.
    const QString pessoa = novaPessoa(QStringLiteral("Maria"), {true, false, true});
    for (const char* tabela : {"ENTIDADEFISICA", "ENTIDADEJURIDICA", "ENTIDADECONJUGE", "LOCALTRABALHOENTIDADE"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from %1 where FK_ENTIDADE = '%2' and FL_STATUS = 0")
                             .arg(QLatin1String(tabela), pessoa)),
                  1);
    }
    // A kind left unticked has no row at all, instead of a row with another status.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADETIPO where FK_ENTIDADE = '%1'").arg(pessoa)), 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADE where ID = gen_id(GEN_PES_PESSOA_ID, 0)")), 1);

    // Unticking a kind deletes its row; ticking it again adds a new one.
    TRegistroEntidade r(ambiente);
    // Loaded into a new object, so the kinds checked next come from the database and not from what
    // the helper set.
    ASSERT_TRUE(r.GetSQL(pessoa));
    const auto tipos = r.tiposGravados();
    EXPECT_TRUE(tipos.cliente && !tipos.fornecedor && tipos.funcionario);
    ASSERT_TRUE(r.alterar());
    r.setTipos({true, true, false});
    ASSERT_TRUE(r.Gravar());
    // The client row was there before and stays ticked, so the save must neither remove nor repeat
    // it; with the new supplier row that makes 2.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADETIPO where FK_ENTIDADE = '%1' and FK_TIPOENTIDADE in ('%2', '%3')")
                         .arg(pessoa, kCliente, kFornecedor)),
              2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADETIPO where FK_TIPOENTIDADE = '%1'").arg(kFuncionario)), 0);
}

TEST_F(RegistrosTest, PersonChecksInTheirOrder)
{
    struct Caso {
        const char* nome;
        TRegistroEntidade::Tipos tipos;
        const char* nomePessoa;
        bool comTipoPessoa;
        QString mensagem;
        const char* campo;
    };
    // Each later case satisfies the rules of the earlier ones, which fixes the order: kind, then
    // name, then person type.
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
        // Cleared just before saving, so texts shown by Novo or while setting values cannot enter
        // the comparison.
        presenter->clear();
        EXPECT_FALSE(r.Gravar());
        EXPECT_EQ(textos(), QStringList{c.mensagem});
        EXPECT_EQ(r.campoComErro(), QLatin1String(c.campo));
    }
    // Ana is the only name in the cases that could have been stored, so her absence shows that the
    // refused save wrote nothing.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADE where NM_ENTIDADE = 'Ana'")), 0);
}

TEST_F(RegistrosTest, FailingDependentLeavesNoPersonBehind)
{
    const char* const tabelas[] = {"ENTIDADE", "ENTIDADEFISICA", "ENTIDADEJURIDICA", "ENTIDADETIPO"};
    std::vector<qint64> antes;
    for (const char* tabela : tabelas) antes.push_back(contar(QStringLiteral("select count(*) from ") + QLatin1String(tabela)));
    TRegistroEntidade r(ambiente);
    ASSERT_TRUE(r.Novo());
    r.definirValor(QStringLiteral("NM_ENTIDADE"), QStringLiteral("Sem metade"));
    r.definirValor(QStringLiteral("FK_TIPOPESSOA"), kFisica_);
    // Longer than the column: refused when the natural-person row is posted, after the person.
    r.definirValor(QStringLiteral("NU_CPF"), QStringLiteral("123456789012345"), kFisica);
    r.setTipos({true, false, false});
    // The person is written before the dependent that fails, so the whole save must be undone for
    // the counts to match again.
    EXPECT_FALSE(r.Gravar());
    for (size_t i = 0; i < std::size(tabelas); ++i) {
        SCOPED_TRACE(tabelas[i]);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from ") + QLatin1String(tabelas[i])), antes[i]);
    }
    // Only the CPF is set again. That the second save succeeds shows that the first failure kept
    // the other values and the inserting state.
    r.definirValor(QStringLiteral("NU_CPF"), QStringLiteral("12345678901"), kFisica);
    EXPECT_TRUE(r.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADEFISICA where NU_CPF = '12345678901'")), 1);
}

TEST_F(RegistrosTest, DeletingAPersonInactivatesItsRowsUnlessItHoldsAnActiveContract)
{
    const QString pessoa = novaPessoa(QStringLiteral("Carlos"), {true, false, false});
    TRegistroEntidade r(ambiente);
    ASSERT_TRUE(r.GetSQL(pessoa));
    const qint64 contrato = novoContrato(r.valor(QStringLiteral("ID")).asInt64(), 1);
    presenter->clear();
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_FALSE(r.Excluir());
    // Looks for the refusal among the texts instead of comparing the whole list, so other texts
    // shown on the way do not matter.
    EXPECT_TRUE(textos().contains(comSuporte(TRegistroEntidade::kContratoAtivo)));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADE where FL_STATUS = 0 and HANDLE25 = '%1'").arg(pessoa)), 1);

    banco().exec(QStringLiteral("update FAT_CONTRATO set GEN_SITUACAO_ID = 2 where ID = %1").arg(contrato));
    // The person is loaded again before the second attempt, so the record starts from the current
    // row and not from the refused deletion.
    ASSERT_TRUE(r.GetSQL(pessoa));
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(r.Excluir());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADE where FL_STATUS = 1 and HANDLE25 = '%1'").arg(pessoa)), 1);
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
    // The three persons cover the filters between them: two names start with An, one person has a
    // CPF, and each kind is held by someone.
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
    // Braces left empty in a filter mean no text or no ticked kind. The name filter matches from
    // the start, so An finds Ana Souza and Antonio. Text with quotes, in the last two cases, is
    // searched for literally and finds nobody, where running it as SQL would list everyone.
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
        // One executor serves all the cases, so each run must replace the rows of the one before.
        executor.executar(montarPesquisaEntidade(c.filtro, kCliente, kFornecedor, kFuncionario));
        QStringList nomes;
        for (const auto& linha : executor.dataSet().rows()) nomes.append(linha[1].asString());
        EXPECT_EQ(nomes, c.nomes);
    }
}

TEST_F(RegistrosTest, EmailDialogChecksOnlyWhileInserting)
{
    const QString pessoa = novaPessoa(QStringLiteral("Eva"), {true, false, false});
    // Any existing e-mail type will do, so the first one is taken from the table instead of fixing
    // a key here.
    const QString tipo = banco().scalar(QStringLiteral("select first 1 HANDLE25 from TIPOEMAIL"))->asString();
    TRegistroFilhoEntidade r(ambiente, TRegistroFilhoEntidade::Tipo::Email);
    r.setEntidade(pessoa);
    ASSERT_TRUE(r.Novo());
    presenter->clear();
    EXPECT_FALSE(r.Gravar());
    EXPECT_EQ(textos(), QStringList{msgPreencherCampo(QStringLiteral("E-mail"))});
    r.definirValor(QStringLiteral("DE_EMAIL"), QStringLiteral("eva@exemplo.com.br"));
    presenter->clear();
    EXPECT_FALSE(r.Gravar());
    EXPECT_EQ(textos(), QStringList{msgPreencherCampo(QStringLiteral("Tipo de E-mail"))});
    r.definirValor(QStringLiteral("FK_TIPOEMAIL"), tipo);
    ASSERT_TRUE(r.Gravar());
    // The query has no condition, so it relies on this being the only e-mail stored.
    EXPECT_EQ(banco().scalar(QStringLiteral("select FK_ENTIDADE from EMAILENTIDADE"))->asString(), pessoa);
    // From here the record is edited instead of inserted, and the two required values are no
    // longer demanded.
    ASSERT_TRUE(r.alterar());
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
    // Inserting needs a password, and the confirmation must match it character by character,
    // blanks included.
    const Caso casos[] = {
        {"sem senha", "", "", false},
        {"diferentes", "abc123", "abc124", false},
        {"espaço só numa", " abc123", "abc123", false},
        {"iguais", " abc123", " abc123", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter->clear();
        r.setSenhas(QLatin1String(c.senha), QLatin1String(c.confirmacao));
        EXPECT_EQ(r.Gravar(), c.grava);
        if (!c.grava) {
            // A refusal shows exactly one text; which one is not compared.
            EXPECT_EQ(textos().size(), 1);
        }
    }
    const QString guardada = banco().scalar(QStringLiteral("select DE_SENHA from SEG_USUARIO where NM_LOGIN = 'novo.usuario'"))->asString();
    // The stored text must not be the one that was typed.
    EXPECT_NE(guardada, QStringLiteral(" abc123"));
    TQVFSecSistema outro(banco().db());
    outro.setSistemaID(1);
    EXPECT_TRUE(outro.login(QStringLiteral("novo.usuario"), QStringLiteral(" abc123")));

    // An untouched password keeps what is stored, with an empty confirmation.
    ASSERT_TRUE(r.alterar());
    r.setSenhas(QString(), QString());
    EXPECT_TRUE(r.Gravar());
    // If the empty text had been stored in its place, this would differ from the value read
    // earlier.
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
    // Excluir asks for confirmation, and without a yes the user would stay active and the counts
    // below would be off.
    presenter->queueAnswer(qv::ui::mrYes);
    ASSERT_TRUE(r.Excluir());
    TExecutorPesquisa executor(banco().db());
    const qint64 ativos = contar(QStringLiteral("select count(*) from SEG_USUARIO where GEN_SITUACAO_ID = 1"));
    // The flag tells whether deleted users are included. Their number is one here because this
    // test deletes one user and the schema must bring none.
    executor.executar(montarPesquisaUsuario(false));
    EXPECT_EQ(executor.dataSet().recordCount(), ativos);
    executor.executar(montarPesquisaUsuario(true));
    EXPECT_EQ(executor.dataSet().recordCount(), ativos + 1);
}

TEST_F(RegistrosTest, CompanyOffersNoNewAndNoDelete)
{
    // The company's behaviour comes from its description alone; the record class is the general
    // one.
    TRegistroCadastro r(ambiente, descricaoEmpresa());
    presenter->clear();
    EXPECT_FALSE(r.Novo());
    // Loading must still work, so that Excluir is refused for lack of permission and not for want
    // of a record. This key starts with a lower-case letter, unlike the constants above.
    ASSERT_TRUE(r.GetSQL(QStringLiteral("i000000000000000000000001")));
    EXPECT_FALSE(r.Excluir());
    EXPECT_EQ(textos(), (QStringList{comSuporte(MsgCadastro::kSemPermissaoFuncao), comSuporte(MsgCadastro::kSemPermissaoFuncao)}));
}

}  // namespace
