/*
 * Exercises the access-control object against a real database: card and person lookups, access
 * decisions, balances, blocking and log rows. A test seeds rows through the fixture's novo...
 * helpers, calls `acesso`, then reads the tables back with valor() or linhas(), so both the answer
 * and the stored result are checked. Methods that take a transaction are called with nullptr and
 * with a caller's own one, to show who commits. Failure paths use a second object built over
 * helperSemBanco(), or a lock held by another connection. The settings test reaches no database,
 * and CardLogTest adds a table of older schemas before its tests run.
 */
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "services/un_FuncoesAcesso.h"
#include "tests/services/acesso_fixture.h"

namespace {

using qv::test::AcessoTest;
using qv::test::CartaoSemeado;
using qv::test::Pessoa;

// Put into the message before a call. Where a case expects a null message, the out parameter must
// come back equal to this text, so a method that cleared it on success would fail.
const QString kIntocada = QStringLiteral("mensagem anterior");

// Takes a code to the enum, then the enum back to a code and to a name. Codes outside 0 to 2
// collapse to tacNenhuma, so the trip is not reversible for them: 3 becomes tacNenhuma and comes
// back as 0.
TEST(TipoAcao, CodesNamesAndBackAgree)
{
    struct Caso {
        std::int16_t codigo;
        TQVPTipoAcao tipo;
        // Held apart from codigo because 3 and -1 both return as 0.
        int codigoDeVolta;
        // UTF-8 bytes, decoded with fromUtf8 below; read as Latin-1, the accented letter of
        // "Saída" would turn into two characters and the comparison would fail.
        const char* nome;
    };
    const Caso casos[] = {
        {0, tacNenhuma, 0, "Nenhuma"},
        {1, tacSaida, 1, "Saída"},
        {2, tacEntrada, 2, "Entrada"},
        {3, tacNenhuma, 0, "Nenhuma"},
        {-1, tacNenhuma, 0, "Nenhuma"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const TQVPTipoAcao tipo = TFuncoesAcesso::getTipoAcao(c.codigo);
        EXPECT_EQ(tipo, c.tipo);
        EXPECT_EQ(TFuncoesAcesso::getCodTipoAcao(tipo), c.codigoDeVolta);
        EXPECT_EQ(TFuncoesAcesso::getNomeTipoAcao(tipo), QString::fromUtf8(c.nome));
    }
}

// Settings only: no database is reached.
class CartaoMasterTest : public qv::test::InstalacaoTest {
protected:
    // Has to stay declared before `acesso`: members are initialised in declaration order, and the
    // next initialiser dereferences this pointer. `funcoes` is dereferenced there too, so the base
    // must have set it by the end of its construction; SetUp() would be too late.
    std::unique_ptr<TDBFuncoesFIB> semBanco = helperSemBanco();
    std::optional<TFuncoesAcesso> acesso{std::in_place, *semBanco, *funcoes};
};

// One `acesso` serves all the rows while the setting changes under it. A value remembered from the
// first row would make the last one answer true, because its card equals the number configured at
// the start.
TEST_F(CartaoMasterTest, OnlyTheExactConfiguredNumberIsTheMaster)
{
    struct Caso {
        const char* nome;
        const char* configurado;  // null: the key is missing
        const char* cartao;
        bool master;
    };
    // Equality is required but is not enough: an empty card against an empty setting, and two
    // blanks against two blanks, are equal texts and still not the master.
    const Caso casos[] = {
        {"the configured number", "1234567", "1234567", true},
        {"another number", "1234567", "7654321", false},
        {"compared exactly, blanks count", "1234567", " 1234567", false},
        {"a card that did not authenticate, no setting", nullptr, "", false},
        {"a card that did not authenticate, setting empty", "", "", false},
        {"blank card number and blank setting", "  ", "  ", false},
        {"no master configured", "", "1234567", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An absent key and an empty one are separate cases. The key has to be deleted here, since
        // the row before has left "1234567" in the settings.
        if (c.configurado)
            funcoes->setINIParam(funcoes->getFileNameConfApplication(), QStringLiteral("SMARTCARD"), QStringLiteral("CARTAOMASTER"),
                                 QString::fromLatin1(c.configurado));
        else
            funcoes->deleteINIParam(funcoes->getFileNameConfApplication(), QStringLiteral("SMARTCARD"), QStringLiteral("CARTAOMASTER"));
        EXPECT_EQ(acesso->EhCartaoMaster(QString::fromLatin1(c.cartao)), c.master);
    }
}

// Each row seeds one card with the persons linked to it and asks for the decision. Validity counts
// only for forma 3; forms 1 and 2 pass with a validity 400 days gone, and form 2 also with a
// balance of 0.
TEST_F(AcessoTest, DecisionFollowsTheNewestActiveCredentialOfTheCard)
{
    struct Caso {
        const char* nome;
        // The order of this list is the order of linking, which two of the cases swap to show that
        // it does not decide.
        std::vector<Pessoa> pessoas;
        bool pode;
        const char* mensagem;  // null: left as it was
    };
    // The last valid day still admits: validadeDias 1 and 0 pass, -1 is refused, and a missing
    // validity is refused like an expired one. With two persons the later start decides: a person
    // from 10 days ago outranks one from 60 days ago, even when linked first. A link or contract
    // that is not active counts as no person at all, hence the same message as for an unlinked
    // card.
    const Caso casos[] = {
        {"free form, validity long past", {{.forma = 1, .validadeDias = -400}}, true, nullptr},
        {"credit form with no balance left", {{.forma = 2, .validadeDias = -400, .saldo = 0}}, true, nullptr},
        {"POS billing, no validity", {{.forma = 4}}, true, nullptr},
        {"period before its last day", {{.forma = 3, .validadeDias = 1}}, true, nullptr},
        {"period on its last day", {{.forma = 3, .validadeDias = 0}}, true, nullptr},
        {"period the day after its last day", {{.forma = 3, .validadeDias = -1}}, false, "VALIDADE VENCIDA"},
        {"period with no validity", {{.forma = 3}}, false, "VALIDADE VENCIDA"},
        {"card linked to nobody", {}, false, "CRED NAO LOCALIZADO"},
        {"blocked link", {{.forma = 1, .situacaoLink = 5, .situacaoCartaoContrato = "I000000000000000000000005"}},
         false, "CRED NAO LOCALIZADO"},
        {"contract card blocked, link active", {{.forma = 1, .situacaoCartaoContrato = "I000000000000000000000005"}},
         false, "CRED NAO LOCALIZADO"},
        {"inactive link", {{.forma = 1, .situacaoLink = 2}}, false, "CRED NAO LOCALIZADO"},
        {"contract no longer active", {{.forma = 1, .situacaoContrato = 2}}, false, "CRED NAO LOCALIZADO"},
        {"two persons, the newer one expired",
         {{.forma = 1, .inicioDias = -60}, {.forma = 3, .inicioDias = -10, .validadeDias = -1}},
         false, "VALIDADE VENCIDA"},
        {"two persons, the newer one expired and linked first",
         {{.forma = 3, .inicioDias = -10, .validadeDias = -1}, {.forma = 1, .inicioDias = -60}},
         false, "VALIDADE VENCIDA"},
        {"two persons, the expired one older",
         {{.forma = 3, .inicioDias = -60, .validadeDias = -1}, {.forma = 1, .inicioDias = -10}},
         true, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new card for each row keeps the links seeded by earlier rows out of this decision.
        const CartaoSemeado cartao = novoCartaoCredenciado(c.pessoas);
        QString mensagem = kIntocada;
        EXPECT_EQ(acesso->podeAcessarSmartCard(cartao.cartao, mensagem), c.pode);
        EXPECT_EQ(mensagem, c.mensagem ? QString::fromLatin1(c.mensagem) : kIntocada);
    }
}

// Pins both halves of the result: true is returned while the message carries the limit text. A
// caller therefore has to go by the bool, since a filled message does not mean a refusal here.
TEST_F(AcessoTest, SimultaneousAccessesAreNotCounted)
{
    QString mensagem;
    EXPECT_TRUE(acesso->podeAcessar(1, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Limite de acesso simultâneas atingido."));
}

TEST_F(AcessoTest, CardLookupsByNumberTrimAndTellMissingFromInactive)
{
    const CartaoSemeado ativo = novoCartaoCredenciado({{.forma = 2}});
    const QString numeroInativo = novoNumero();
    // The second argument is the card's situation; 2 is read back below as the inactive one.
    const std::int64_t inativo = novoCartao(numeroInativo, 2);
    const QString desconhecido = novoNumero();
    // Blanks on both sides of the active number, so each lookup that receives it must trim before
    // comparing.
    const QString espacado = QStringLiteral("  ") + ativo.numero + QStringLiteral(" ");

    EXPECT_TRUE(acesso->EhSmartCardAtivo(espacado));
    EXPECT_FALSE(acesso->EhSmartCardAtivo(numeroInativo));
    EXPECT_FALSE(acesso->EhSmartCardAtivo(desconhecido));
    // Thirty digits are more than a 64-bit integer can hold; the answer is still a plain false and
    // not an exception.
    EXPECT_FALSE(acesso->EhSmartCardAtivo(QStringLiteral("123456789012345678901234567890")));

    // Existence ignores the situation: the inactive card is found here although EhSmartCardAtivo
    // refuses it.
    EXPECT_TRUE(acesso->existeNumSmartCard(espacado));
    EXPECT_TRUE(acesso->existeNumSmartCard(numeroInativo));
    EXPECT_FALSE(acesso->existeNumSmartCard(desconhecido));

    EXPECT_EQ(acesso->getSmartCardCod(espacado), ativo.cartao);
    EXPECT_EQ(acesso->getSmartCardCod(numeroInativo), inativo);
    // An unknown number gives -1, whereas an inactive card still gives its key.
    EXPECT_EQ(acesso->getSmartCardCod(desconhecido), -1);

    EXPECT_EQ(acesso->getSmartCardSituacao(ativo.cartao), QStringLiteral("1"));
    EXPECT_EQ(acesso->getSmartCardSituacao(inativo), QStringLiteral("2"));
    EXPECT_EQ(acesso->getSmartCardSituacao(-5), QString());
}

// Follows the chain from card to person to contract and back. A missing row and a row that is not
// active give the same empty text, so callers cannot tell the two apart from the answer.
TEST_F(AcessoTest, LookupsFromCardToPersonToContract)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 2}});
    const CartaoSemeado bloqueado =
        novoCartaoCredenciado({{.forma = 1, .situacaoLink = 5, .situacaoCartaoContrato = "I000000000000000000000005"}});
    // This card exists but was never linked, which separates "no link" from the blocked link
    // above.
    const std::int64_t semLink = novoCartao(novoNumero());
    const QString cred = QString::number(c.credenciados[0]);
    const QString contrato = QString::number(c.contratos[0]);

    EXPECT_TRUE(acesso->ehSmartCardCredenciado(c.cartao));
    EXPECT_FALSE(acesso->ehSmartCardCredenciado(bloqueado.cartao));
    EXPECT_FALSE(acesso->ehSmartCardCredenciado(semLink));

    EXPECT_EQ(acesso->getSmartCardSituacaoCredenciado(c.cartao), QStringLiteral("I000000000000000000000001"));
    EXPECT_EQ(acesso->getSmartCardSituacaoCredenciado(bloqueado.cartao), QString());

    EXPECT_EQ(acesso->getCodCredenciadoSmartCard(c.cartao), cred);
    EXPECT_EQ(acesso->getCodCredenciadoSmartCard(semLink), QString());

    EXPECT_EQ(acesso->getCodContratoCredenciado(c.credenciados[0]), contrato);
    EXPECT_EQ(acesso->getCodContratoCredenciado(-1), QString());
    EXPECT_EQ(acesso->getCodCredenciadoContrato(c.contratos[0]), cred);
    EXPECT_EQ(acesso->getCodCredenciadoContrato(-1), QString());

    // Done after the positive checks because it spoils them: once the person is inactive, the same
    // two ids that answered before give empty text in both directions.
    executar(QStringLiteral("update ACS_CREDENCIADO set GEN_SITUACAO_ID = 2 where ID = :ID"),
             {{QStringLiteral("ID"), c.credenciados[0]}});
    EXPECT_EQ(acesso->getCodContratoCredenciado(c.credenciados[0]), QString());
    EXPECT_EQ(acesso->getCodCredenciadoContrato(c.contratos[0]), QString());
}

TEST_F(AcessoTest, ContractOfAnActiveVehiclePlate)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 1}});
    novoVeiculo(c.contratos[0], QStringLiteral("ABC1D23"), 1);
    // Same contract as the first plate and a different situation only, so the empty answer for it
    // can come from nothing but the vehicle's own situation.
    novoVeiculo(c.contratos[0], QStringLiteral("XYZ9876"), 2);

    EXPECT_EQ(acesso->getCodContratoCredPlaca(QStringLiteral("ABC1D23")), QString::number(c.contratos[0]));
    EXPECT_EQ(acesso->getCodContratoCredPlaca(QStringLiteral("XYZ9876")), QString());
    EXPECT_EQ(acesso->getCodContratoCredPlaca(QStringLiteral("NAO0000")), QString());
}

TEST_F(AcessoTest, PersonReadsWithTheirDefaults)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 3, .saldo = 7}});
    const QString cred = QString::number(c.credenciados[0]);

    EXPECT_EQ(acesso->getTipoControleAcessoCred(cred), 3);
    // An unknown person and an empty id both read as form 1. The seeded person has form 3, so a
    // fixed answer of 1 could not pass the check before this one.
    EXPECT_EQ(acesso->getTipoControleAcessoCred(QStringLiteral("-1")), 1);
    EXPECT_EQ(acesso->getTipoControleAcessoCred(QString()), 1);
    EXPECT_EQ(acesso->getSaldoAcessoCred(cred), 7);
    EXPECT_EQ(acesso->getSaldoAcessoCred(QStringLiteral("-1")), 0);
}

// With nullptr the method works in a transaction of its own and has committed by the time it
// returns; with a caller's transaction the commit is left to the caller. The balance runs 0, -1,
// 9, then 5 undone by the rollback, and finally 14.
TEST_F(AcessoTest, BalanceChangesInOwnOrCallersTransaction)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 2, .saldo = 0}});
    const QString cred = QString::number(c.credenciados[0]);
    // Reads without the caller's transaction, so it sees committed balances only.
    const auto saldo = [&] { return acesso->getSaldoAcessoCred(cred); };

    EXPECT_TRUE(acesso->baixaSaldoAcessoCred(nullptr, cred, 1));
    EXPECT_EQ(saldo(), -1) << "the balance may go below 0";
    EXPECT_TRUE(acesso->addCreditoAcesso(nullptr, cred, 10));
    EXPECT_EQ(saldo(), 9);

    {
        // Inside the caller's transaction nothing is committed here: a rollback takes it back.
        const auto trans = db().getNovaTransaction();
        EXPECT_TRUE(acesso->baixaSaldoAcessoCred(trans.get(), cred, 4));
        // The 4 taken off above are not committed yet, and a read outside `trans` must still give
        // 9 rather than 5.
        EXPECT_EQ(saldo(), 9);
        trans->rollback();
    }
    EXPECT_EQ(saldo(), 9);
    {
        const auto trans = db().getNovaTransaction();
        EXPECT_TRUE(acesso->addCreditoAcesso(trans.get(), cred, 5));
        trans->commit();
    }
    EXPECT_EQ(saldo(), 14);

    // No such person means no row to change, and that is reported as false instead of an
    // exception.
    EXPECT_FALSE(acesso->addCreditoAcesso(nullptr, QStringLiteral("-1"), 1));
    EXPECT_FALSE(acesso->baixaSaldoAcessoCred(nullptr, QString(), 1));
}

TEST_F(AcessoTest, NewValidityAndLastAccess)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 3, .validadeDias = -1}});
    const std::int64_t cred = c.credenciados[0];
    // A column name cannot be bound as a parameter, so it is put into the SQL text; the id stays
    // bound.
    const auto coluna = [&](const char* nome) {
        return valor(QStringLiteral("select %1 from ACS_CREDENCIADO where ID = :ID").arg(QLatin1String(nome)),
                     {{QStringLiteral("ID"), cred}});
    };

    const QDateTime validade(QDate(2031, 5, 17), QTime(15, 40));
    EXPECT_TRUE(acesso->setNovaValdiadeo(nullptr, QString::number(cred), validade));
    // Only the day is compared, so the 15:40 passed in plays no part in the check.
    EXPECT_EQ(coluna("DT_VALIDADE").asDate(), validade.date());
    {
        const auto trans = db().getNovaTransaction();
        // Would move the validity to 16 June 2031; after the rollback 17 May must still be stored.
        EXPECT_TRUE(acesso->setNovaValdiadeo(trans.get(), QString::number(cred), validade.addDays(30)));
        trans->rollback();
    }
    EXPECT_EQ(coluna("DT_VALIDADE").asDate(), validade.date());
    EXPECT_FALSE(acesso->setNovaValdiadeo(nullptr, QStringLiteral("-1"), validade));

    const QDateTime acessoEm(QDate(2030, 1, 2), QTime(7, 8, 9));
    acesso->setUltimoAcessoCredenciado(cred, acessoEm);
    EXPECT_EQ(coluna("DH_ULT_ACESSO").asDateTime(), acessoEm);
    // Through the card: its first link, whatever its situation.
    acesso->bloquearSmartcard(QString::number(c.links[0]));
    // One day later than the value just stored, so the check cannot pass on what the direct call
    // wrote.
    acesso->setUltimoAcessoCredenciadoSmartCard(c.cartao, acessoEm.addDays(1));
    EXPECT_EQ(coluna("DH_ULT_ACESSO").asDateTime(), acessoEm.addDays(1));
}

TEST_F(AcessoTest, BlockingAndUnblockingMoveLinkAndContractCardTogether)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 1}});
    const QString link = QString::number(c.links[0]);
    // Reads the link and its contract card in one row. front() needs that row to exist, so this
    // serves only links seeded together with a contract card.
    const auto situacoes = [&] {
        return linhas(QStringLiteral("select acs.GEN_SITUACAO_ID, scs.FK_SITUACAO from ACS_CRED_SMARTCARD acs "
                                     "inner join VORAN_CONTRATO_SMARTCARD scs on scs.ACS_CRED_SMARTCARD_ID = acs.ID "
                                     "where acs.ID = :ID"),
                      {{QStringLiteral("ID"), c.links[0]}})
            .front();
    };

    // The same state is kept in two codings: a number on the link and a text key on the contract
    // card. Blocking must move both, 5 beside the key ending in 5, and unblocking must bring both
    // back to 1.
    EXPECT_TRUE(acesso->bloquearSmartcard(link));
    EXPECT_EQ(situacoes()[0].asInt64(), 5);
    EXPECT_EQ(situacoes()[1].asString(), QStringLiteral("I000000000000000000000005"));

    EXPECT_TRUE(acesso->desbloquearSmartcard(link));
    EXPECT_EQ(situacoes()[0].asInt64(), 1);
    EXPECT_EQ(situacoes()[1].asString(), QStringLiteral("I000000000000000000000001"));

    // Unlike a block, this touches the link alone: the link goes to 2 while the contract card
    // keeps the key ending in 1. The blanks around the id must be trimmed.
    EXPECT_TRUE(acesso->inativarCredSmartCard(QStringLiteral(" ") + link + QStringLiteral(" ")));
    EXPECT_EQ(situacoes()[0].asInt64(), 2);
    EXPECT_EQ(situacoes()[1].asString(), QStringLiteral("I000000000000000000000001"));

    EXPECT_FALSE(acesso->bloquearSmartcard(QStringLiteral("-1")));
    EXPECT_FALSE(acesso->desbloquearSmartcard(QString()));
    EXPECT_FALSE(acesso->inativarCredSmartCard(QStringLiteral("-1")));
}

// Both halves of a block have to share one transaction. If the contract card were committed first,
// a refused link update would leave the card blocked beside a link that is still active.
TEST_F(AcessoTest, ABlockThatCannotFinishLeavesTheContractCardAsItWas)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 1}});
    // Another program holds the link row: the second half of the block cannot be written.
    const auto outroBanco = outraConexao();
    qv::fb::Transaction trava(*outroBanco);
    // An update that is not committed keeps its row locked against other writers until `trava`
    // ends.
    qv::fb::Statement(trava, QStringLiteral("update ACS_CRED_SMARTCARD set DH_ALTERADO = current_timestamp where ID = %1")
                                 .arg(c.links[0]))
        .execute();

    EXPECT_FALSE(acesso->bloquearSmartcard(QString::number(c.links[0])));
    // The lock must last until after the attempt above, so it is released only here.
    trava.rollback();

    EXPECT_EQ(valor(QStringLiteral("select FK_SITUACAO from VORAN_CONTRATO_SMARTCARD where ACS_CRED_SMARTCARD_ID = :ID"),
                    {{QStringLiteral("ID"), c.links[0]}})
                  .asString(),
              QStringLiteral("I000000000000000000000001"));
    EXPECT_FALSE(textoDoLog().isEmpty()) << "the refusal goes to the text log";
}

TEST_F(AcessoTest, LinkingACardAnswersTheNewLinkOrNothing)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 1}});
    const std::int64_t cartao = novoCartao(novoNumero());

    const std::int64_t link = acesso->addCredenciadoSmartCard(c.credenciados[0], cartao);
    // The row is read back by this key, so a failed insert has to stop the test at this point.
    ASSERT_GT(link, 0);
    const auto linha = linhas(QStringLiteral("select ACS_CREDENCIADO_ID, ACS_SMARTCARD_ID, GEN_SITUACAO_ID, DH_CRIADO "
                                             "from ACS_CRED_SMARTCARD where ID = :ID"),
                              {{QStringLiteral("ID"), link}});
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(linha[0][0].asInt64(), c.credenciados[0]);
    EXPECT_EQ(linha[0][1].asInt64(), cartao);
    EXPECT_EQ(linha[0][2].asInt64(), 1);
    EXPECT_FALSE(linha[0][3].isNull()) << "a new link is found by the card-list push";

    // A refused insert answers failure, not the key it would have had.
    const auto fora = helperSemBanco();
    TFuncoesAcesso semBanco(*fora, *funcoes);
    // Failure is 0 here, while addLog answers -1 when its row cannot be written.
    EXPECT_EQ(semBanco.addCredenciadoSmartCard(c.credenciados[0], cartao), 0);
}

TEST_F(AcessoTest, AccessLogRowsAndTheirTexts)
{
    struct Caso {
        const char* nome;
        QString texto;
        QString gravado;
    };
    const QString longo(620, QLatin1Char('x'));
    // Text that is blank once trimmed, tabs included, is stored as a fixed phrase instead of an
    // empty row. Of 620 characters the first 500 are kept, so a long message is cut and not
    // refused.
    const Caso casos[] = {
        {"as given", QStringLiteral("Acesso liberado(Totem 1): 7700001"),
         QStringLiteral("Acesso liberado(Totem 1): 7700001")},
        {"empty", QString(), QStringLiteral("LOG VAZIO.")},
        {"blanks only", QStringLiteral("   \t "), QStringLiteral("LOG VAZIO.")},
        {"longer than the column", longo, longo.left(500)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::int64_t id = acesso->addLog(c.texto);
        ASSERT_GT(id, 0);
        const auto linha = linhas(QStringLiteral("select DE_LOG, DH_LOG, GEN_SITUACAO_ID from ACS_LOG where ID = :ID"),
                                  {{QStringLiteral("ID"), id}});
        ASSERT_EQ(linha.size(), 1u);
        EXPECT_EQ(linha[0][0].asString(), c.gravado);
        // Measured against the server's clock, with a minute of tolerance either way, so a
        // difference on the test machine does not matter.
        EXPECT_LE(std::abs(linha[0][1].asDateTime().secsTo(agoraNoServidor())), 60);
        EXPECT_EQ(linha[0][2].asInt64(), 1);
    }
}

// addLog receives the caller's transaction but must write apart from it. The balance drops from 3
// to 2 uncommitted, the log row is written, then the caller rolls back. A row written inside
// `trans` would be gone, and a commit of `trans` would leave the balance at 2.
TEST_F(AcessoTest, ALogRowNeitherCommitsNorFollowsTheCallersWork)
{
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 2, .saldo = 3}});
    const QString cred = QString::number(c.credenciados[0]);
    std::int64_t id = 0;
    {
        const auto trans = db().getNovaTransaction();
        ASSERT_TRUE(acesso->baixaSaldoAcessoCred(trans.get(), cred, 1));
        id = acesso->addLog(trans.get(), QStringLiteral("Acesso liberado"));
        ASSERT_GT(id, 0);
        trans->rollback();
    }
    EXPECT_EQ(valor(QStringLiteral("select count(*) from ACS_LOG where ID = :ID"), {{QStringLiteral("ID"), id}}).asInt64(), 1)
        << "the log row survives the caller's rollback";
    EXPECT_EQ(acesso->getSaldoAcessoCred(cred), 3) << "the log row did not commit the caller's unfinished work";
}

TEST_F(AcessoTest, LogWritersNeverThrowAndReportToTheTextLog)
{
    // With the database gone the row cannot be written: -1, and the reason in the text log.
    const auto fora = helperSemBanco();
    TFuncoesAcesso semBanco(*fora, *funcoes);

    EXPECT_EQ(semBanco.addLog(QStringLiteral("Equipamento não conectado")), -1);
    // Kept so that the last check can show the text log growing from the refusals that follow.
    const QString depoisDoLog = textoDoLog();
    EXPECT_FALSE(depoisDoLog.isEmpty());

    // The equipment and card log tables are gone from the schema: their halves are refused
    // and logged; the access log line of the equipment is kept.
    const QString texto = QStringLiteral("Equipamento conectado com sucesso. %1").arg(novoNumero());
    EXPECT_NO_THROW(acesso->addLogEquipamento(1, texto));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from ACS_LOG where DE_LOG = :T"), {{QStringLiteral("T"), texto}}).asInt64(),
              1);
    EXPECT_NO_THROW(acesso->addLogSmartCard(QStringLiteral("cartao lido"), 1));
    EXPECT_NO_THROW(acesso->addStatusSmartCard(QStringLiteral("I000000000000000000000001"), 1));
    EXPECT_GT(textoDoLog().size(), depoisDoLog.size());
}

// The card log table of older databases, where it still exists.
class CardLogTest : public AcessoTest {
protected:
    // GoogleTest calls only this static method, which hides the base's one, so the base must be
    // called explicitly, and first: banco() is used right after it.
    static void SetUpTestSuite()
    {
        AcessoTest::SetUpTestSuite();
        // The width of 100 for DE_LOG matters: the test below gets its refused row by writing 150
        // characters.
        banco().exec(QStringLiteral("create table ACS_SMARTCARD_LOG (ID bigint not null primary key, "
                                    "FL_ULT_LOG integer not null, DH_LOG timestamp not null, DE_LOG varchar(100) not null, "
                                    "ACS_SMARTCARD_ID bigint not null, FL_STATUS integer)"));
        // The schema keeps the generator of the dropped table.
        if (!banco().scalar(QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GEN_ACS_SMARTCARD_LOG_ID'")))
            banco().exec(QStringLiteral("create generator GEN_ACS_SMARTCARD_LOG_ID"));
    }
};

TEST_F(CardLogTest, TheNewestRowIsMarkedOnlyWhenItIsWritten)
{
    const std::int64_t cartao = novoCartao(novoNumero());
    // The rows marked as newest for this card; there must be exactly one once anything has been
    // logged.
    const auto ultimos = [&] {
        return linhas(QStringLiteral("select DE_LOG from ACS_SMARTCARD_LOG where ACS_SMARTCARD_ID = :ID and FL_ULT_LOG = 1"),
                      {{QStringLiteral("ID"), cartao}});
    };

    acesso->addLogSmartCard(QStringLiteral("primeiro"), cartao);
    acesso->addLogSmartCard(QStringLiteral("segundo"), cartao);
    // The second write has to take the mark from the first: two rows here would mean the old mark
    // stayed.
    ASSERT_EQ(ultimos().size(), 1u);
    EXPECT_EQ(ultimos()[0][0].asString(), QStringLiteral("segundo"));

    // A row that cannot be written leaves the newest one marked.
    acesso->addLogSmartCard(QString(150, QLatin1Char('z')), cartao);
    // Unmarking the old row and inserting the new one must succeed or fail together. Had the
    // unmarking been kept after the refused insert, this list would be empty.
    ASSERT_EQ(ultimos().size(), 1u);
    EXPECT_EQ(ultimos()[0][0].asString(), QStringLiteral("segundo"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from ACS_SMARTCARD_LOG where ACS_SMARTCARD_ID = :ID"),
                    {{QStringLiteral("ID"), cartao}})
                  .asInt64(),
              2);
}

TEST_F(AcessoTest, OpenEntriesAndTheLatestRelease)
{
    const QString numero = novoNumero();
    const QDateTime base(QDate(2030, 3, 4), QTime(8, 0));
    EXPECT_FALSE(acesso->existeAcessoEntrada(numero));
    // No release gives an empty result set, not a null one, so callers may use it without a null
    // check.
    EXPECT_TRUE(acesso->getUltLiberacaoSmartCard(numero.toLongLong())->isEmpty());

    // The three times are entry, release and exit: in at 08:00, released at 08:10, left at 09:00.
    novoMovto(numero, base, base.addSecs(600), base.addSecs(3600));
    EXPECT_FALSE(acesso->existeAcessoEntrada(numero)) << "a movement that left is not open";
    novoMovto(numero, base.addDays(1), std::nullopt, std::nullopt);
    EXPECT_TRUE(acesso->existeAcessoEntrada(QStringLiteral(" ") + numero));
    // Two movements exist by now, and neither counts: the released one has left, and the open one
    // has no release.
    EXPECT_TRUE(acesso->getUltLiberacaoSmartCard(numero.toLongLong())->isEmpty());

    novoMovto(numero, base.addDays(2), base.addDays(2).addSecs(900), std::nullopt);
    // A second open and released movement, a day after the one above, so returning just one row
    // requires picking the latest.
    const QString novo = novoMovto(numero, base.addDays(3), base.addDays(3).addSecs(900), std::nullopt);
    const auto liberacao = acesso->getUltLiberacaoSmartCard(numero.toLongLong());
    ASSERT_EQ(liberacao->recordCount(), 1);
    EXPECT_EQ(liberacao->fieldByName(QStringLiteral("HANDLE25")).asString(), novo);
    EXPECT_EQ(liberacao->fieldByName(QStringLiteral("DH_ENTRADA")).asDateTime(), base.addDays(3));
    EXPECT_EQ(liberacao->fieldByName(QStringLiteral("DH_LIBERADO")).asDateTime(), base.addDays(3).addSecs(900));
    EXPECT_TRUE(liberacao->fieldByName(QStringLiteral("DH_SAIDA")).isNull());

    acesso->setSaidaSnartCard(novo);
    // The exit is stored as today's date at midnight, without the time of day.
    EXPECT_EQ(valor(QStringLiteral("select DH_SAIDA from VORAN_MOVTO where HANDLE25 = :H"), {{QStringLiteral("H"), novo}})
                  .asDateTime(),
              QDateTime(QDate::currentDate(), QTime(0, 0)));
}

TEST_F(AcessoTest, EquipmentSynchronisationTime)
{
    const std::int64_t equipamento = novoEquipamento();
    const QDateTime antes = agoraNoServidor();
    // Nothing has been stored for this equipment yet; the answer is the current time and not an
    // empty value.
    EXPECT_LE(std::abs(acesso->getDataHoraUltimaSinc(static_cast<int>(equipamento)).secsTo(antes)), 60)
        << "never synchronised: the server's clock";

    const QDateTime sinc(QDate(2029, 11, 30), QTime(23, 59, 58));
    acesso->setDataHoraUltimaSinc(static_cast<int>(equipamento), sinc);
    EXPECT_EQ(acesso->getDataHoraUltimaSinc(static_cast<int>(equipamento)), sinc);

    // Equipment that does not exist gets the zero date, which sets it apart from equipment that
    // was never synchronised.
    EXPECT_EQ(acesso->getDataHoraUltimaSinc(-7), qv::acs::dataHoraZero());
}

TEST_F(AcessoTest, NewPersonsAndCardsForTheCardListPush)
{
    // Five seconds before the seeding by the server's clock, so the rows created next fall after
    // it.
    const QDateTime desde = agoraNoServidor().addSecs(-5);
    const CartaoSemeado c = novoCartaoCredenciado({{.forma = 1}});
    const CartaoSemeado alterado = novoCartaoCredenciado({{.forma = 1}});
    // This person differs from the expected one by the change date alone, since both get a parking
    // contract below. It is left out as altered, not new.
    executar(QStringLiteral("update ACS_CREDENCIADO set DH_ALTERADO = current_timestamp where ID = :ID"),
             {{QStringLiteral("ID"), alterado.credenciados[0]}});
    novoCartaoCredenciado({{.forma = 1}});  // no parking contract
    novoContratoEstacionamento(c.contratos[0], c.credenciados[0]);
    novoContratoEstacionamento(alterado.contratos[0], alterado.credenciados[0]);

    const auto pessoas = acesso->getCredenciadoNovo(desde);
    std::vector<std::int64_t> ids;
    for (const qv::fb::Row& r : pessoas->rows()) ids.push_back(r[0].asInt64());
    // Comparing the whole list, not just looking for the id, shows that the altered person and the
    // one without a parking contract are both absent.
    EXPECT_EQ(ids, std::vector<std::int64_t>{c.credenciados[0]});
    // fieldByName reads the current row, so the result set has to be placed on the person first.
    ASSERT_TRUE(pessoas->locate(QStringLiteral("ID"), c.credenciados[0]));
    EXPECT_EQ(pessoas->fieldByName(QStringLiteral("NM_PESSOA")).asString(), QStringLiteral("PESSOA ") + c.numero);

    const auto cartoes = acesso->getSmartCardCredenciadoNovo(c.credenciados[0], desde);
    ASSERT_EQ(cartoes->recordCount(), 1);
    EXPECT_EQ(cartoes->fieldByName(QStringLiteral("ID")).asInt64(), c.cartao);
    EXPECT_EQ(cartoes->fieldByName(QStringLiteral("NU_SMARTCARD")).asString(), c.numero);
    // Starting a day later excludes the same card, so this query filters by time as well as by
    // person.
    EXPECT_TRUE(acesso->getSmartCardCredenciadoNovo(c.credenciados[0], desde.addDays(1))->isEmpty());
}

}  // namespace
