/*
 * Exercises the vehicle block and access card records against the test database with no window
 * involved. A record is started with Novo or loaded with GetSQL, filled through definirValor or
 * definirNumero and written by Gravar, and the result is then read back with plain SQL. Questions
 * put to the user are answered from a queue in presenter, so an answer has to be queued before the
 * call that asks. The card reading routine needs no table: it gets a scripted reader and a lookup
 * function.
 */
#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/parking/descricoes_estacionamento.h"
#include "backoffice/parking/leitura_cartao.h"
#include "backoffice/parking/registros_estacionamento.h"
#include "tests/backoffice/leitor_roteirizado.h"
#include "tests/backoffice/registros_fixture.h"

#include <deque>

namespace {

using qv::test::LeitorRoteirizado;
using qv::fb::Value;
using qv::test::RegistrosTest;

// Vehicle blocks --------------------------------------------------------------------------------

TEST_F(RegistrosTest, NewBlockIsInForceFromNowAndExcluirRemovesIt)
{
    TRegistroBloqueio r(ambiente);
    // Taken from the server's clock before Novo and moved back one second, so a default stamped
    // within the same second still passes the comparison below.
    const QDateTime antes = banco().db().getDataHoraServidor().addSecs(-1);
    ASSERT_TRUE(r.Novo());
    // Zero is the value of a block in force, the reverse of what the column name suggests.
    EXPECT_EQ(r.valor(QStringLiteral("FL_ATIVO")).asInteger(), 0);
    EXPECT_GE(r.valor(QStringLiteral("DH_BLOQUEIO")).asDateTime(), antes);
    r.definirValor(QStringLiteral("DE_PLACA"), QStringLiteral("ABC1234"));
    r.definirValor(QStringLiteral("TX_MOTIVO"), QStringLiteral("Furto"));
    ASSERT_TRUE(r.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_BLOQUEIO where DE_PLACA = 'ABC1234' and FL_ATIVO = 0")), 1);
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(r.Excluir());
    // The row itself is gone, unlike a deleted card, which stays in its table with another
    // situation.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_BLOQUEIO")), 0);
}

TEST_F(RegistrosTest, BlockSearchComparesThePlateExactly)
{
    // Two plates differ only in the last digit, so a search by prefix would show up as two hits
    // for ABC123.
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
    // An empty plate filters nothing and gives all 3 rows. Spaces and lower case are evened out,
    // so " abc1234 " finds 1. Quotes are compared as part of the text and match no plate.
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
    TRegistroCartao primeiro(ambiente);
    ASSERT_TRUE(primeiro.Novo());
    ASSERT_TRUE(primeiro.definirNumero(QStringLiteral("1234567890")));
    ASSERT_TRUE(primeiro.Gravar());
    struct Caso {
        const char* nome;
        const char* numero;
        QString mensagem;
    };
    // The first card already has 10 digits and was accepted, so 10 is the longest length allowed
    // and the 11 digits here are one too many.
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
        // Cleared after Novo, so the list holds just what definirNumero and Gravar report.
        presenter->clear();
        EXPECT_EQ(r.definirNumero(QLatin1String(c.numero)), c.mensagem.isEmpty());
        // Stored directly (as a read would), the save refuses it the same way.
        r.definirValor(QStringLiteral("NU_SMARTCARD"), QString::fromLatin1(c.numero));
        EXPECT_EQ(r.Gravar(), c.mensagem.isEmpty());
        // A refused number is reported twice, once by definirNumero and once by Gravar: "-5" gives
        // the same message two times, "99" gives none.
        const QStringList esperadas = c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem, c.mensagem};
        EXPECT_EQ(textos(), esperadas);
    }
    // The first card and "99"; the four refused numbers left no row.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_SMARTCARD")), 2);
    // Its own number is no conflict when the card is saved again.
    ASSERT_TRUE(primeiro.alterar());
    EXPECT_TRUE(primeiro.Gravar());
}

TEST_F(RegistrosTest, BlockedCardStaysBlockedAndADeletedCardLosesItsLinks)
{
    TRegistroCartao r(ambiente);
    ASSERT_TRUE(r.Novo());
    EXPECT_EQ(r.valor(QStringLiteral("GEN_SITUACAO_ID")).asInteger(), 1);
    r.definirNumero(QStringLiteral("555"));
    r.definirValor(QStringLiteral("GEN_SITUACAO_ID"), 5);
    ASSERT_TRUE(r.Gravar());
    // Saving again with nothing changed must not put the card back to the initial situation 1.
    ASSERT_TRUE(r.alterar());
    ASSERT_TRUE(r.Gravar());
    const QString id = r.chave();
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from ACS_SMARTCARD where ID = ") + id)->asInteger(), 5);

    TRegistroEntidade pessoa(ambiente);
    // ACS_CREDENCIADO refers to the person by the numeric ID, so the new person is loaded first to
    // learn it.
    ASSERT_TRUE(pessoa.GetSQL(novaPessoa(QStringLiteral("Titular"), {true, false, false})));
    const qint64 idPessoa = pessoa.valor(QStringLiteral("ID")).asInt64();
    const qint64 credenciado = gerar("GEN_ACS_CREDENCIADO_ID");
    banco().exec(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID,"
                                " NU_ACESSOSSIMULTANEOS, GEN_SITUACAO_ID) values (%1, %2, %3, 1, 1, 1)")
                     .arg(credenciado)
                     .arg(idPessoa)
                     .arg(novoContrato(idPessoa, 1)));
    banco().exec(QStringLiteral("insert into ACS_CRED_SMARTCARD (ID, ACS_CREDENCIADO_ID, ACS_SMARTCARD_ID, GEN_SITUACAO_ID)"
                                " values (gen_id(GEN_ACS_CRED_SMARTCARD_ID, 1), %1, %2, 1)")
                     .arg(credenciado)
                     .arg(id));
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(r.Excluir());
    // The card is kept and only moves to situation 2; the links are checked by none being left in
    // situation 1.
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from ACS_SMARTCARD where ID = ") + id)->asInteger(), 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_CRED_SMARTCARD where GEN_SITUACAO_ID = 1")), 0);
}

TEST_F(RegistrosTest, CardIsTakenAfterThreeEqualReads)
{
    const auto cadastrado = [](const QString& n) { return n == QLatin1String("777"); };
    struct Caso {
        const char* nome;
        std::deque<QString> leituras;
        // Answers are used up in the order the prompts appear. The removal prompt takes one too,
        // which is why mrOk stands before the reply to kFalhou; with nothing queued the prompt
        // still lets the reading go on.
        std::vector<int> respostas;
        std::optional<QString> numero;
        QStringList perguntas;
    };
    const QString r = MsgCartao::kRetire;
    // Three equal reads have two removal prompts between them, hence {r, r}. A differing reread,
    // 42 then 43, brings up kFalhou: mrNo ends without a number, mrYes leads to two more removal
    // prompts and then to 42.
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
        for (int resposta : c.respostas) presenter->queueAnswer(resposta);
        LeitorRoteirizado leitor(c.leituras);
        EXPECT_EQ(lerCartaoVerificado(leitor, cadastrado), c.numero);
        EXPECT_EQ(textos(), c.perguntas);
    }
}

}  // namespace
