/*
 * Exercises the writing of billings against a database: a movement is created, gets items and
 * links to financial entries, and is then settled or cancelled. Each operation returns a key or a
 * yes/no answer, and the tests read the rows back with plain SQL instead of relying on that
 * answer. Two columns carry the state: GEN_SIT_FAT goes from 101, pending, to 4, settled, while
 * GEN_SITUACAO_ID is 1 for an active row and 2 for a cancelled one. Most calls pass a null
 * transaction and find their work stored afterwards; one test passes its own and decides the
 * outcome itself.
 */
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "tests/services/billing_fixture.h"

#include <QDateTime>

namespace {

using qv::Currency;

// Whole seconds, so the timestamp read back from the database compares equal to this one.
const QDateTime kQuando(QDate(2024, 3, 5), QTime(14, 30, 0));

// Adds contract 9, of person 7 and product 1, to the common fixture. The tests refer to these by
// number, as text, because the billing functions take their keys as strings.
class FaturamentoTest : public qv::test::BillingTest {
protected:
    // Products 1 and 2 are among those the schema seeds.
    FaturamentoTest()
    {
        executar(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, "
                                "VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID) "
                                "values (9, 7, '2024-01-01', '2024-01-01 08:00', 5, 150, 1, 1)"));
    }

    // One general and one operator register with a settled entry, for the billing links.
    QString novaEntrada()
    {
        // The same user opens both registers and is the one the callback below returns, so the
        // entry is made by the register's own operator.
        const std::int64_t usuario = novoUsuario(QStringLiteral("op"));
        const std::int64_t caixa = novoCaixaOperador(novoCaixaGeral(kQuando, usuario), usuario);
        TFuncoesFinanceiro financeiro(helper, *parametros, prompts, [usuario] { return usuario; });
        // Returns the new entry's key, which the link test stores in FAT_MOVTO_FIN and reads back.
        return financeiro.addFinMovto(nullptr, 1, QString::number(caixa), Currency::fromCents(1250), kQuando, true,
                                      QStringLiteral("Movimento de acesso(ABC1234)"), QStringLiteral("Saída"), true);
    }

    // Every billing row, to see that an operation wrote nothing.
    std::vector<std::vector<qv::fb::Value>> tudo()
    {
        // The letter in front tells the two tables apart, so a movement and an item with the same
        // number remain different rows. Comparing two such snapshots shows a changed situation,
        // date or value as well as an added or removed row.
        auto rows = linhas(QStringLiteral("select 'M', ID, GEN_SITUACAO_ID, GEN_SIT_FAT, DH_MOVTO from FAT_MOVTO"));
        auto itens = linhas(QStringLiteral("select 'I', ID, GEN_SITUACAO_ID, FAT_MOVTO_ID, VL_ITEM from FAT_MOVTO_ITEM"));
        rows.insert(rows.end(), itens.begin(), itens.end());
        return rows;
    }

    // Works on the fixture's helper, the same one the transaction test asks for a new transaction,
    // so both use one database.
    TFuncoesFaturamento faturamento{helper};
};

TEST_F(FaturamentoTest, AddMovtoStoresSituationAndOptionalKeys)
{
    // sitFat is the state expected from fechado: 4 when the movement is closed on creation, 101
    // when it is left pending.
    struct Case {
        const char* nome;
        const char* pessoa;
        const char* contrato;
        bool fechado;
        int sitFat;
    };
    // The second case gives one key as an empty text and the other as two blanks, since both forms
    // must end up as null and not as an invalid number.
    const Case casos[] = {
        {"closed at once for a contract", "7", "9", true, 4},
        {"pending, blank keys stored as null", "", "  ", false, 101},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString id = faturamento.addMovto(nullptr, kQuando, QString::fromLatin1(c.pessoa),
                                                QString::fromLatin1(c.contrato), c.fechado);
        const auto row = linhas(QStringLiteral("select DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID, PES_PESSOA_ID, "
                                               "FAT_CONTRATO_ID from FAT_MOVTO where ID = :ID"),
                                {{QStringLiteral("ID"), id}});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0][0].asDateTime(), kQuando);
        EXPECT_EQ(row[0][1].asInt64(), c.sitFat);
        // Closed or pending, a new movement is active: the billing state does not affect the row's
        // own situation.
        EXPECT_EQ(row[0][2].asInt64(), 1);
        // The expectation is derived from the input: a key that is empty after trimming must be
        // null, and any other must not.
        EXPECT_EQ(row[0][3].isNull(), QString::fromLatin1(c.pessoa).trimmed().isEmpty());
        EXPECT_EQ(row[0][4].isNull(), QString::fromLatin1(c.contrato).trimmed().isEmpty());
        // Only a stored person is compared by value; in the blank case the null check above has
        // already said everything.
        if (!row[0][3].isNull()) {
            EXPECT_EQ(row[0][3].asString(), QString::fromLatin1(c.pessoa));
        }
    }
}

TEST_F(FaturamentoTest, ItemAndFinancialLinkCarryTheirValues)
{
    // The entry has to exist first, because the link stores its key beside the movement's.
    const QString entrada = novaEntrada();
    const QString movto = faturamento.addMovto(nullptr, kQuando, QStringLiteral("7"), QString(), true);
    // The value comes before the quantity. They differ here, 12.50 and 1, so swapping them would
    // show in the row read below.
    const QString item = faturamento.addMovtoItem(nullptr, movto, QStringLiteral("2"), Currency::fromCents(1250),
                                                  Currency::fromInt(1));
    const QString link = faturamento.addMovtoFin(nullptr, movto, entrada);

    const auto itemRow = linhas(QStringLiteral("select FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID "
                                               "from FAT_MOVTO_ITEM where ID = :ID"),
                                {{QStringLiteral("ID"), item}});
    ASSERT_EQ(itemRow.size(), 1u);
    // Keys are returned as text and stored as numbers, hence the comparison as strings.
    EXPECT_EQ(itemRow[0][0].asString(), movto);
    EXPECT_EQ(itemRow[0][1].asInt64(), 2);
    EXPECT_EQ(itemRow[0][2].asCurrency(), Currency::fromCents(1250));
    EXPECT_EQ(itemRow[0][3].asCurrency(), Currency::fromInt(1));  // stored as 1.00
    EXPECT_EQ(itemRow[0][4].asInt64(), 1);

    const auto linkRow = linhas(QStringLiteral("select FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID from FAT_MOVTO_FIN "
                                               "where ID = :ID"),
                                {{QStringLiteral("ID"), link}});
    // The link starts active, like the movement and the item; it holds nothing but the two keys
    // and its situation.
    ASSERT_EQ(linkRow.size(), 1u);
    EXPECT_EQ(linkRow[0][0].asString(), movto);
    EXPECT_EQ(linkRow[0][1].asString(), entrada);
    EXPECT_EQ(linkRow[0][2].asInt64(), 1);
}

// With the caller's transaction nothing is committed: the caller's rollback leaves nothing.
TEST_F(FaturamentoTest, CallersTransactionDecidesTheOutcome)
{
    // Both rounds make the same calls and differ only in how the transaction ends, so any
    // difference in the stored rows comes from the caller.
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma ? "caller commits" : "caller rolls back");
        const auto trans = helper.getNovaTransaction();
        // Created pending on purpose: the 4 expected after the commit can then come only from the
        // settlement further down.
        const QString movto = faturamento.addMovto(trans.get(), kQuando, QStringLiteral("7"), QStringLiteral("9"), false);
        faturamento.addMovtoItem(trans.get(), movto, QStringLiteral("1"), Currency::fromInt(150), Currency::fromInt(1));
        // The movement is not committed yet, so a true answer also shows that the settlement runs
        // inside the caller's transaction, where the new row is visible.
        EXPECT_TRUE(faturamento.baixarMovto(trans.get(), movto, kQuando.addDays(1)));
        confirma ? trans->commit() : trans->rollback();

        // Read after the transaction has ended, so it sees only what was committed. The item count
        // shows that the item shared the movement's fate.
        const auto row = linhas(QStringLiteral("select GEN_SIT_FAT, (select count(*) from FAT_MOVTO_ITEM i "
                                               "where i.FAT_MOVTO_ID = m.ID) from FAT_MOVTO m where ID = :ID"),
                                {{QStringLiteral("ID"), movto}});
        if (!confirma) {
            EXPECT_TRUE(row.empty());
            continue;
        }
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0][0].asInt64(), 4);
        EXPECT_EQ(row[0][1].asInt64(), 1);
    }
}

TEST_F(FaturamentoTest, BaixarMovtoSettlesWhateverItsSituation)
{
    const QString pendente = faturamento.addMovto(nullptr, kQuando, QString(), QStringLiteral("9"), false);
    const QString cancelado = faturamento.addMovto(nullptr, kQuando, QString(), QStringLiteral("9"), false);
    // Asserted, because the second case below needs a movement that is really cancelled before it
    // is settled.
    ASSERT_TRUE(faturamento.excluirMovto(nullptr, cancelado));

    struct Case {
        const char* nome;
        QString id;
        bool resposta;
        int situacao;
    };
    // Settling answers whether the movement exists, not whether it was pending: the cancelled one
    // also gets true and state 4 but keeps situation 2.
    const Case casos[] = {
        {"pending movement", pendente, true, 1},
        {"cancelled movement keeps its situation", cancelado, true, 2},
        {"unknown movement", QStringLiteral("999"), false, 0},
    };
    // Thirty days after creation, so the check on DH_MOVTO can tell a rewritten date from the
    // original one.
    const QDateTime baixa = kQuando.addDays(30);
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto antes = tudo();
        EXPECT_EQ(faturamento.baixarMovto(nullptr, c.id, baixa), c.resposta);
        if (!c.resposta) {
            // Comparing all movements and items shows that an unknown number changed no other row
            // by mistake.
            EXPECT_EQ(tudo(), antes);
            continue;
        }
        const auto row = linhas(QStringLiteral("select GEN_SIT_FAT, DH_MOVTO, GEN_SITUACAO_ID from FAT_MOVTO where ID = :ID"),
                                {{QStringLiteral("ID"), c.id}});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0][0].asInt64(), 4);
        EXPECT_EQ(row[0][1].asDateTime(), baixa);
        EXPECT_EQ(row[0][2].asInt64(), c.situacao);
    }
}

TEST_F(FaturamentoTest, ExcluirMovtoMarksTheMovementAndItsItemsOnly)
{
    // A bystander with an item of its own, checked at the end: a cancellation that left out the
    // movement's key in its condition would mark these rows too.
    const QString outro = faturamento.addMovto(nullptr, kQuando, QString(), QStringLiteral("9"), false);
    const QString outroItem = faturamento.addMovtoItem(nullptr, outro, QStringLiteral("1"), Currency::fromInt(150),
                                                       Currency::fromInt(1));
    const QString comItem = faturamento.addMovto(nullptr, kQuando, QString(), QStringLiteral("9"), false);
    faturamento.addMovtoItem(nullptr, comItem, QStringLiteral("1"), Currency::fromInt(150), Currency::fromInt(1));
    const QString semItem = faturamento.addMovto(nullptr, kQuando, QString(), QStringLiteral("9"), false);

    struct Case {
        const char* nome;
        QString id;
        bool resposta;
    };
    // The movement without items must also answer true, so the answer cannot depend on how many
    // items were marked.
    const Case casos[] = {
        {"unknown movement writes nothing", QStringLiteral("999"), false},
        {"movement with its item", comItem, true},
        {"movement without any item", semItem, true},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto antes = tudo();
        EXPECT_EQ(faturamento.excluirMovto(nullptr, c.id), c.resposta);
        if (!c.resposta) {
            EXPECT_EQ(tudo(), antes);
            continue;
        }
        EXPECT_EQ(valor(QStringLiteral("select GEN_SITUACAO_ID from FAT_MOVTO where ID = :ID"), {{QStringLiteral("ID"), c.id}})
                      .asInt64(),
                  2);
        // Counts the items left unmarked, so 0 is right both when the single item was marked and
        // when there was none.
        EXPECT_EQ(valor(QStringLiteral("select count(*) from FAT_MOVTO_ITEM where FAT_MOVTO_ID = :ID and GEN_SITUACAO_ID <> 2"),
                        {{QStringLiteral("ID"), c.id}})
                      .asInt64(),
                  0);
    }
    // Rows are marked, never deleted, and another movement is left alone.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FAT_MOVTO")).asInt64(), 3);
    // The count of three above is outro, comItem and semItem, which relies on the test starting
    // without any billing.
    EXPECT_EQ(valor(QStringLiteral("select GEN_SITUACAO_ID from FAT_MOVTO where ID = :ID"), {{QStringLiteral("ID"), outro}})
                  .asInt64(),
              1);
    EXPECT_EQ(valor(QStringLiteral("select GEN_SITUACAO_ID from FAT_MOVTO_ITEM where ID = :ID"),
                    {{QStringLiteral("ID"), outroItem}})
                  .asInt64(),
              1);
}

// Another terminal holds the item: the cancellation fails whole, the movement stays active.
TEST_F(FaturamentoTest, ExcluirMovtoFailingOnTheItemLeavesTheMovementActive)
{
    const QString movto = faturamento.addMovto(nullptr, kQuando, QString(), QStringLiteral("9"), false);
    const QString item = faturamento.addMovtoItem(nullptr, movto, QStringLiteral("1"), Currency::fromInt(150),
                                                  Currency::fromInt(1));
    // A second transaction on the same database stands in for the other terminal. It must stay
    // open during the cancellation, because its end releases the item.
    qv::fb::Transaction outroTerminal(banco.database());
    // Sets the value to itself: the data do not change, but Firebird keeps the row version for
    // this transaction, and another one cannot update the item until it ends.
    qv::fb::Statement trava(outroTerminal, QStringLiteral("update FAT_MOVTO_ITEM set VL_ITEM = VL_ITEM where ID = :ID"));
    trava.setParam(QStringLiteral("ID"), item);
    trava.execute();

    EXPECT_THROW(faturamento.excluirMovto(nullptr, movto), qv::fb::Error);
    // Ended before the check, so the lock is gone and only the effect of the failed cancellation
    // remains to be read.
    outroTerminal.rollback();
    // Situation 1 shows that the movement's mark did not survive the failure on its item: the two
    // are written together or not at all.
    EXPECT_EQ(valor(QStringLiteral("select GEN_SITUACAO_ID from FAT_MOVTO where ID = :ID"), {{QStringLiteral("ID"), movto}})
                  .asInt64(),
              1);
}

}  // namespace
