/*
 * Exercises the operations on a customer's contract against a test database: crediting, settling
 * or cancelling billings, setting a validity, blocking cards and clearing a deleted contract's
 * dependents. A test builds its rows through the fixture, calls an operations object made for a
 * given user and rights, and reads the tables back with SQL. Settling takes two calls,
 * prepararBaixa() and then baixar() with a payment grid, and a test may change the state between
 * them. Refusals come back as message texts and success as an empty string. The final tests check
 * pure calculations without a database.
 */
#include "core/un_falha_banco.h"
#include "core/un_parametro.h"
#include "platform/fb/transaction.h"
#include "platform/fb/statement.h"
#include "services/un_ContratoVoran.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "tests/services/contrato_fixture.h"
#include "tests/services/operacoes_cortadas.h"

#include <functional>

namespace {

using qv::Currency;
using namespace qv::contrato;

// The settlement test expects this id in FIN_MOVTO_BAIXA.FIN_FORMA_PGTO_ID.
const qv::PaymentMethod kDinheiro{1, QStringLiteral("Dinheiro"), 0, true};

// Gives each test an operator with an open register, the services the operations depend on, and
// helpers that create rows or summarise them as text. The monthly-fee product comes from the base
// class, whose constructor runs first.
class ContratoVoranTest : public qv::test::ContratoTest {
protected:
    ContratoVoranTest()
    {
        // The user has to exist first, since both the general register and the operator's own
        // register are created for him.
        operador = novoUsuario(QStringLiteral("operador"));
        caixaOperador = novoCaixaOperador(novoCaixaGeral(QDateTime::currentDateTime(), operador), operador);
    }

    // The operations as a user with (or without) the rights of the contract screen.
    TOperacoesContrato operacoes(bool direito = true, std::int64_t usuario = 0)
    {
        // The rights callback answers the same for every request and logs it in pedidos as
        // "screen/function", so a test can check which right was asked for. A usuario of 0 stands
        // for the fixture's operator.
        return TOperacoesContrato(helper, financeiro, faturamento, acesso,
                                  [this, direito](const QString& tela, const QString& funcao) {
                                      pedidos << tela + QLatin1Char('/') + funcao;
                                      return direito;
                                  },
                                  usuario ? usuario : operador);
    }

    // A pending billing of the contract with one item.
    std::int64_t novaFatura(std::int64_t contrato, const QDateTime& dh, std::int64_t qtde, std::int64_t centavos)
    {
        const QString pessoa = valor(QStringLiteral("select PES_PESSOA_ID from FAT_CONTRATO where ID = :C"),
                                     {{QStringLiteral("C"), contrato}})
                                   .asString();
        const QString fat = faturamento.addMovto(nullptr, dh, pessoa, QString::number(contrato), false);
        // The unit value is given in cents but the quantity in whole units: 20 and 150 mean 20
        // accesses at 1.50 each.
        faturamento.addMovtoItem(nullptr, fat, QString::number(produto), Currency::fromCents(centavos),
                                 Currency::fromInt(qtde));
        return fat.toLongLong();
    }

    qv::PaymentGrid pagoEmDinheiro(Currency devido)
    {
        qv::PaymentGrid g(devido);
        // A zero amount is not entered, which leaves the grid empty when nothing is owed.
        if (!devido.isZero()) g.enter(kDinheiro, devido);
        return g;
    }

    // Prepares and settles in cash; the message of whichever step refused.
    QString baixarEmDinheiro(std::int64_t fatura, TOperacoesContrato ops)
    {
        const TPreparoBaixaFaturamento p = ops.prepararBaixa(fatura);
        // A refusal while preparing leaves no prepared settlement to pay, so its message is
        // returned and baixar() is not called.
        if (!p.preparado) return p.mensagem;
        return ops.baixar(*p.preparado, pagoEmDinheiro(p.preparado->total));
    }

    std::int64_t contar(const char* tabela)
    {
        return valor(QStringLiteral("select count(*) from ") + QLatin1String(tabela)).asInt64();
    }

    // What a settlement writes, counted: entries, apportionments, settlement rows, links.
    std::vector<std::int64_t> escritas()
    {
        // The counts cover whole tables, so they only mean something when compared with an earlier
        // call. The order matters too: the settlement test reads index 0 as the number of
        // FIN_MOVTO rows.
        return {contar("FIN_MOVTO"), contar("FIN_MOVTO_RATEIO"), contar("FIN_MOVTO_BAIXA"), contar("FAT_MOVTO_FIN"),
                contar("FAT_MOVTO")};
    }

    // The contract's billings as "date|value|situation", oldest first.
    QStringList faturas(std::int64_t contrato)
    {
        QStringList r;
        // Billings whose GEN_SITUACAO_ID is no longer 1 are left out, so a cancelled one
        // disappears from the list. The value is that of the item's unit, not the total: 20
        // accesses at 1.50 read "2026-01-10|1,50|4". A billing with several items would give one
        // line for each.
        for (const auto& l : linhas(QStringLiteral("select m.DH_MOVTO, i.VL_ITEM, m.GEN_SIT_FAT from FAT_MOVTO m "
                                                   "join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = m.ID "
                                                   "where m.FAT_CONTRATO_ID = :C and m.GEN_SITUACAO_ID = 1 order by m.ID"),
                                    {{QStringLiteral("C"), contrato}}))
            r << l[0].asDateTime().date().toString(Qt::ISODate) + QLatin1Char('|')
                     + QString::fromStdString(l[1].asCurrency().toString(2, ',')) + QLatin1Char('|') + l[2].asString();
        return r;
    }

    std::int64_t novoCartao(const QString& numero, int situacao)
    {
        // The ID is drawn before the insert so that it can be returned without looking the row up
        // again.
        const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_ACS_SMARTCARD_ID, 1) from RDB$DATABASE")).asInt64();
        executar(QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, GEN_SITUACAO_ID) values (:ID, :N, :S)"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("N"), numero}, {QStringLiteral("S"), situacao}});
        return id;
    }

    // A card linked to the contract's person, with its contract card row; the link's ID.
    std::int64_t vincular(std::int64_t contrato, std::int64_t cartao, int situacaoLink)
    {
        // The service creates the link, and the update then forces the situation the test wants,
        // such as 5 for blocked or 2 for inactivated. The contract card row gets the active
        // FK_SITUACAO whatever situacaoLink is, so only the link itself tells these cases apart.
        const std::int64_t link = acesso.addCredenciadoSmartCard(credenciado(contrato), cartao);
        executar(QStringLiteral("update ACS_CRED_SMARTCARD set GEN_SITUACAO_ID = :S where ID = :ID"),
                 {{QStringLiteral("S"), situacaoLink}, {QStringLiteral("ID"), link}});
        executar(QStringLiteral("insert into VORAN_CONTRATO_SMARTCARD (HANDLE25, FAT_CONTRATO_ID, ACS_CRED_SMARTCARD_ID, "
                                "FK_SITUACAO, FL_STATUS) values (:H, :C, :L, 'I000000000000000000000001', 0)"),
                 {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("VORAN_CONTRATO_SMARTCARD"))},
                  {QStringLiteral("C"), contrato},
                  {QStringLiteral("L"), link}});
        return link;
    }

    TFuncoesAcesso acesso{helper, *funcoes};
    // The callback reads operador each time it is called, not now: at this point the member is not
    // yet initialised, and the constructor's body gives it its real value later.
    TFuncoesFinanceiro financeiro{helper, *parametros, prompts, [this] { return operador; }};
    TFuncoesFaturamento faturamento{helper};
    std::int64_t operador = 0;
    std::int64_t caixaOperador = 0;
    // Requests for rights in the order they were made. They pile up over a whole test, so clear
    // the list before comparing it exactly.
    QStringList pedidos;
};

// Settles a pending billing in cash for each kind of contract and follows the result through the
// financial entry, the credentialed person and the contract's list of billings. A credit contract
// gains accesses; a period contract gains a validity and its next pending billing.
TEST_F(ContratoVoranTest, SettlementWritesTheEntryAndMovesCreditsOrValidity)
{
    struct Caso {
        const char* nome;
        int forma;
        QDate dataFatura;
        int diaVenc;
        std::int64_t qtde;
        std::int64_t centavos;
        std::int64_t saldo;          // accesses after the settlement
        QDate validade;              // null: unchanged
        QStringList faturas;         // of the contract afterwards
    };
    // Form 2 adds the quantity to the balance, here 20, and leaves the validity null. Form 3 moves
    // to the due day of the month after the billing: 10 January with due day 31 gives 28 February,
    // and 10 March gives 30 April, the day being cut to what the month allows. That date is both
    // the new validity and the date of the next billing, which starts in situation 101.
    const Caso casos[] = {
        {"credit adds the accesses", 2, QDate(2026, 1, 10), 5, 20, 150, 20, QDate(),
         {QStringLiteral("2026-01-10|1,50|4")}},
        {"period, due 31 after January: 28 February", 3, QDate(2026, 1, 10), 31, 1, 30000, 0, QDate(2026, 2, 28),
         {QStringLiteral("2026-01-10|300,00|4"), QStringLiteral("2026-02-28|300,00|101")}},
        {"period, leap year still 28 February", 3, QDate(2028, 1, 10), 31, 1, 30000, 0, QDate(2028, 2, 28),
         {QStringLiteral("2028-01-10|300,00|4"), QStringLiteral("2028-02-28|300,00|101")}},
        {"period, due 31 after March: 30 April", 3, QDate(2026, 3, 10), 31, 1, 30000, 0, QDate(2026, 4, 30),
         {QStringLiteral("2026-03-10|300,00|4"), QStringLiteral("2026-04-30|300,00|101")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::int64_t contrato = novoContrato(c.forma, c.dataFatura, c.diaVenc, 30000);
        const std::int64_t fatura = novaFatura(contrato, QDateTime(c.dataFatura, QTime(0, 0)), c.qtde, c.centavos);
        // Taken after the billing is created, so the difference measured later comes from the
        // settlement alone.
        const auto antes = escritas();
        ASSERT_EQ(baixarEmDinheiro(fatura, operacoes()), QString());

        // For the credit case this is 1.50 x 20 = 30.00, the amount that the entry, its
        // apportionment and its settlement row all have to carry.
        const Currency total = Currency::fromCents(c.centavos) * c.qtde;
        // The joins multiply rows: a second apportionment or settlement row for the entry would
        // return two lines, and a missing one would return none. Expecting exactly one line
        // therefore checks the number of rows in all the linked tables at once. ENTIDADE is joined
        // through the contract to supply the handle that FK_ENTIDADE must match.
        const auto fin = linhas(QStringLiteral("select m.TP_LANCAMENTO, m.GEN_SIT_LANC, m.VL_MOVTO, m.FIN_CAIXAOPERADOR_ID, "
                                               "m.DE_HISTORICO, m.DE_MSG_VINCULADO, m.FK_ENTIDADE, r.FIN_PLCONTA_ID, "
                                               "r.VL_RATEIO, b.FIN_FORMA_PGTO_ID, b.VL_BAIXA, e.HANDLE25 "
                                               "from FAT_MOVTO_FIN l join FIN_MOVTO m on m.ID = l.FIN_MOVTO_ID "
                                               "join FIN_MOVTO_RATEIO r on r.FIN_MOVTO_ID = m.ID "
                                               "join FIN_MOVTO_BAIXA b on b.FIN_MOVTO_ID = m.ID "
                                               "join FAT_CONTRATO k on k.ID = :C join ENTIDADE e on e.ID = k.PES_PESSOA_ID "
                                               "where l.FAT_MOVTO_ID = :F"),
                                {{QStringLiteral("F"), fatura}, {QStringLiteral("C"), contrato}});
        ASSERT_EQ(fin.size(), 1u);
        const auto& l = fin[0];
        EXPECT_EQ(l[0].asInt64(), 1);
        EXPECT_EQ(l[1].asInt64(), 102);
        EXPECT_EQ(l[2].asCurrency(), total);
        EXPECT_EQ(l[3].asInt64(), caixaOperador);
        EXPECT_EQ(l[4].asString(), QStringLiteral("Lançamento do Contrato nº %1").arg(contrato));
        EXPECT_EQ(l[5].asString(), QStringLiteral("Lançamento financeiro vinculado ao faturamento nº %1 do contrato nº %2")
                                       .arg(fatura)
                                       .arg(contrato));
        // Both handles are trimmed so that trailing padding cannot make equal ones differ.
        EXPECT_EQ(l[6].asString().trimmed(), l[11].asString().trimmed());
        EXPECT_EQ(l[7].asInt64(), 2);
        EXPECT_EQ(l[8].asCurrency(), total);
        EXPECT_EQ(l[9].asInt64(), kDinheiro.id);
        EXPECT_EQ(l[10].asCurrency(), total);

        const auto cred = linhas(QStringLiteral("select VL_SALDOACESSOS, DT_VALIDADE from ACS_CREDENCIADO where ID = :ID"),
                                 {{QStringLiteral("ID"), credenciado(contrato)}});
        EXPECT_EQ(cred[0][0].asInt64(), c.saldo);
        // EXPECT_TRUE on the null flag is needed for a credit contract, since there is no date to
        // compare.
        if (c.validade.isNull())
            EXPECT_TRUE(cred[0][1].isNull());
        else
            EXPECT_EQ(cred[0][1].asDate(), c.validade);
        QStringList obtidas = faturas(contrato);
        // The settled billing carries the settlement's time: compare its date apart.
        ASSERT_EQ(obtidas.size(), c.faturas.size());
        // Dropping the first field turns "2026-01-10|1,50|4" into "1,50|4", which leaves the unit
        // value and the settled situation to compare.
        EXPECT_EQ(obtidas[0].section(QLatin1Char('|'), 1), c.faturas[0].section(QLatin1Char('|'), 1));
        // The billing created for the next period is compared with its date included; a credit
        // contract has none, so both lists are empty here.
        EXPECT_EQ(obtidas.mid(1), c.faturas.mid(1));
        const auto depois = escritas();
        EXPECT_EQ(depois[0] - antes[0], 1);

        // A second settlement of the same billing finds it settled and writes nothing.
        EXPECT_EQ(baixarEmDinheiro(fatura, operacoes()), kMsgFaturamentoNaoPendente);
        // The counts include FAT_MOVTO, so this also rules out a second billing for the next
        // period.
        EXPECT_EQ(escritas(), depois);
    }
}

// The link breaks around the commit of a credit billing or of a billing's settlement, through a
// proxy the test cuts. Found stored, the operation answers done and says it was found; not
// stored, it reads as the lost connection and doing it again writes it once.
TEST_F(ContratoVoranTest, LostCommitAnswerOfABillingOrItsSettlementIsSettledByItsKeys)
{
    qv::test::SchemaDatabase& doPrograma = banco.banco();
    // Kept in a named variable so that it stays in force until the test ends.
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(doPrograma.conn(), [](const QString&) {})};
    qv::test::ProxyTcp proxy;
    qv::test::ProgramaPelaPorta programa(doPrograma, proxy.porta());
    TFuncoesAcesso acessoP{doPrograma.db(), *funcoes};
    TFuncoesFinanceiro financeiroP{doPrograma.db(), *parametros, prompts, [this] { return operador; }};
    TFuncoesFaturamento faturamentoP{doPrograma.db()};
    // The operations are built on the program's own database and on services that use it too.
    // Rights are granted throughout, so a refusal for lack of them cannot hide the effect of the
    // cut.
    TOperacoesContrato ops(doPrograma.db(), financeiroP, faturamentoP, acessoP,
                           [](const QString&, const QString&) { return true; }, operador);
    const auto contagem = [this](const char* sql) {
        // The statement's pointer is captured by value: the returned function outlives this call,
        // and the string literal it points to lasts as long as the program.
        return [this, sql](std::int64_t id) { return valor(QString::fromLatin1(sql), {{QStringLiteral("ID"), id}}).asInt64(); };
    };
    // Requires an empty message and then passes on whether the operation found its work already
    // stored after the drop.
    const auto feita = [&](const QString& erro) {
        EXPECT_EQ(erro, QString());
        return ops.gravadoAposQueda();
    };
    // In each entry the first function creates the rows and returns an ID, the second runs the
    // operation on it, and the third counts what is stored for it. Repeating an operation that was
    // in fact stored would show as a count of two.
    qv::test::cortarCadaOperacao(banco.alvo(), proxy, programa, {
        {"credit billing", "FAT_MOVTO_ITEM", [&] { return novoContrato(2, QDate(2026, 1, 10), 10, 0); },
         [&](std::int64_t contrato) { return feita(ops.gerarCredito(contrato, 3, Currency::fromInt(2))); },
         contagem("select count(*) from FAT_MOVTO where FAT_CONTRATO_ID = :ID")},
        {"billing settlement", "FIN_MOVTO_BAIXA",
         [&] {
             const std::int64_t contrato = novoContrato(2, QDate(2026, 1, 10), 10, 0);
             return novaFatura(contrato, QDateTime(QDate(2026, 1, 10), QTime(0, 0)), 20, 150);
         },
         [&](std::int64_t fatura) {
             // The preparation is part of the repeated operation, so a new attempt reads the
             // billing again and does not reuse what an earlier attempt prepared.
             const TPreparoBaixaFaturamento p = ops.prepararBaixa(fatura);
             return feita(p.preparado ? ops.baixar(*p.preparado, pagoEmDinheiro(p.preparado->total)) : p.mensagem);
         },
         contagem("select count(*) from FAT_MOVTO_FIN where FAT_MOVTO_ID = :ID")},
    });
}

// Refuses the same billing for different reasons, one after the other, and compares the tables
// only at the end, so a write by any of the attempts shows up.
TEST_F(ContratoVoranTest, RefusedSettlementsWriteNothing)
{
    // A period contract is used because its settlement would also set a validity and create a
    // further billing, giving the final checks more to detect.
    const std::int64_t contrato = novoContrato(3, QDate(2026, 1, 10), 10, 30000);
    const std::int64_t fatura = novaFatura(contrato, QDateTime(QDate(2026, 1, 10), QTime(0, 0)), 1, 30000);
    const auto antes = escritas();

    EXPECT_EQ(baixarEmDinheiro(fatura, operacoes(false)), kMsgSemDireito);
    EXPECT_TRUE(pedidos.contains(QStringLiteral("FRM_CAD_VORANCREDENCIADO/FN_CAD_VORANCREDENCIADO_ALTERAR")));

    // A user with no open register who declines to open one.
    const std::int64_t semCaixa = novoUsuario(QStringLiteral("semcaixa"));
    // Without a prepared answer, the prompt does not supply a register to this user.
    prompts.caixaAberto.clear();
    EXPECT_EQ(baixarEmDinheiro(fatura, operacoes(true, semCaixa)), kMsgSemCaixa);

    // Payments that leave something pending.
    const auto p = operacoes().prepararBaixa(fatura);
    // An assertion and not an expectation, since the prepared settlement is dereferenced below.
    ASSERT_TRUE(p.preparado);
    EXPECT_EQ(p.preparado->total, Currency::fromInt(300));
    qv::PaymentGrid parcial(p.preparado->total);
    parcial.enter(kDinheiro, Currency::fromInt(100));
    // 100 entered against 300 leaves 200 pending. The same prepared settlement is used again
    // afterwards, so this refusal must not consume it.
    EXPECT_EQ(operacoes().baixar(*p.preparado, parcial), kMsgPagamentoIncompleto);

    // The register closed between the payment dialog and the settlement: all rolled back.
    executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where ID = :ID"),
             {{QStringLiteral("ID"), caixaOperador}});
    // The settlement was prepared while the register was open, so the check has to be made again
    // by baixar(). Only the presence of a message is required, not its wording.
    EXPECT_FALSE(operacoes().baixar(*p.preparado, pagoEmDinheiro(p.preparado->total)).isEmpty());

    EXPECT_EQ(escritas(), antes);
    // One billing, still in situation 101: the settlement and the next period's billing are both
    // absent.
    EXPECT_EQ(faturas(contrato), QStringList{QStringLiteral("2026-01-10|300,00|101")});
    EXPECT_TRUE(valor(QStringLiteral("select DT_VALIDADE from ACS_CREDENCIADO where ID = :ID"),
                      {{QStringLiteral("ID"), credenciado(contrato)}})
                    .isNull());
}

// Tries to cancel a pending billing and a settled one of the same contract. The unit values
// differ, 2.00 and 3.00, so that the survivor can be recognised afterwards.
TEST_F(ContratoVoranTest, OnlyAPendingBillingIsCancelled)
{
    const std::int64_t contrato = novoContrato(2, QDate(2026, 1, 10), 10, 0);
    const std::int64_t pendente = novaFatura(contrato, QDateTime(QDate(2026, 1, 10), QTime(0, 0)), 5, 200);
    const std::int64_t paga = novaFatura(contrato, QDateTime(QDate(2026, 1, 11), QTime(0, 0)), 5, 300);
    ASSERT_EQ(baixarEmDinheiro(paga, operacoes()), QString());

    // The attempt without rights comes first: it has to leave the billing pending, or the
    // successful cancellation two lines below would fail.
    EXPECT_EQ(operacoes(false).excluirFaturamento(pendente), kMsgSemDireito);
    EXPECT_EQ(operacoes().excluirFaturamento(paga), kMsgFaturamentoNaoPendente);
    EXPECT_EQ(operacoes().excluirFaturamento(pendente), QString());
    // Repeating the cancellation finds the billing no longer pending, so it is refused in the same
    // way as the settled one.
    EXPECT_EQ(operacoes().excluirFaturamento(pendente), kMsgFaturamentoNaoPendente);
    // Cancelling reaches the item as well as its billing: the item's situation goes to 2.
    EXPECT_EQ(valor(QStringLiteral("select GEN_SITUACAO_ID from FAT_MOVTO_ITEM where FAT_MOVTO_ID = :F"),
                    {{QStringLiteral("F"), pendente}})
                  .asInt64(),
              2);
    const QStringList restantes = faturas(contrato);
    ASSERT_EQ(restantes.size(), 1);
    // Only the end is compared, because the settlement has replaced the billing's original date
    // with its own.
    EXPECT_TRUE(restantes[0].endsWith(QStringLiteral("|3,00|4")));
}

// Generates credit billings and compares the stored line, or its absence, with the message
// returned.
TEST_F(ContratoVoranTest, CreditBillingStoresTheRoundedUnitValue)
{
    struct Caso {
        const char* nome;
        int forma;
        int qtde;
        const char* unitario;
        QString mensagem;
        QStringList faturas;
    };
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    // 12.345 is stored as 12.35, shown as "12,35", and the billing is pending with today's date
    // and not the contract's start. A quantity of 0 and a contract of form 3 are refused with
    // their own messages and leave the contract without billings.
    const Caso casos[] = {
        {"rounded to cents", 2, 3, "12.345", QString(), {hoje + QStringLiteral("|12,35|101")}},
        {"no quantity", 2, 0, "10", kMsgQuantidadeInvalida, {}},
        {"not a credit contract", 3, 2, "10", kMsgNaoCredito, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::int64_t contrato = novoContrato(c.forma, QDate(2026, 1, 10), 10, 10000);
        EXPECT_EQ(operacoes().gerarCredito(contrato, c.qtde, *Currency::parse(c.unitario)), c.mensagem);
        EXPECT_EQ(faturas(contrato), c.faturas);
    }
    const std::int64_t contrato = novoContrato(2, QDate(2026, 1, 10), 10, 10000);
    // Contract, quantity and value are all valid here, so only the missing right can cause the
    // refusal.
    EXPECT_EQ(operacoes(false).gerarCredito(contrato, 1, Currency::fromInt(1)), kMsgSemDireito);
    EXPECT_TRUE(faturas(contrato).isEmpty());
}

// Walks one credential and one card link through refusals and successes, reading the stored state
// again after them to show that a refusal changes nothing.
TEST_F(ContratoVoranTest, ValidityAndCardBlockNeedTheirRights)
{
    const std::int64_t contrato = novoContrato(3, QDate(2026, 1, 10), 10, 10000);
    const std::int64_t cred = credenciado(contrato);
    // Runs the query on each call, so the later checks see the value stored at that moment.
    const auto validade = [&] {
        return valor(QStringLiteral("select DT_VALIDADE from ACS_CREDENCIADO where ID = :ID"), {{QStringLiteral("ID"), cred}});
    };
    EXPECT_EQ(operacoes(false).definirValidade(cred, QDate(2026, 5, 1)), kMsgSemDireito);
    EXPECT_TRUE(validade().isNull());
    // A null date is refused and not taken as a request to clear the validity.
    EXPECT_EQ(operacoes().definirValidade(cred, QDate()), kMsgValidadeInvalida);
    // The offset gives an ID with no row behind it, which is how an update that touches nothing
    // gets reported.
    EXPECT_EQ(operacoes().definirValidade(cred + 1000, QDate(2026, 5, 1)), kMsgCredenciadoNaoLocalizado);
    EXPECT_EQ(operacoes().definirValidade(cred, QDate(2026, 5, 1)), QString());
    EXPECT_EQ(validade().asDate(), QDate(2026, 5, 1));

    const std::int64_t link = vincular(contrato, novoCartao(QStringLiteral("777"), 1), 1);
    // Joins the link to its contract card row and returns both situations as one text. Blocking
    // has to move the two together, from 1 and the handle ending in 1 to 5 and the handle ending
    // in 5, and unblocking has to bring both back.
    const auto situacoes = [&] {
        const auto l = linhas(QStringLiteral("select l.GEN_SITUACAO_ID, c.FK_SITUACAO from ACS_CRED_SMARTCARD l "
                                             "join VORAN_CONTRATO_SMARTCARD c on c.ACS_CRED_SMARTCARD_ID = l.ID "
                                             "where l.ID = :ID"),
                              {{QStringLiteral("ID"), link}});
        return l[0][0].asString() + QLatin1Char('|') + l[0][1].asString().trimmed();
    };
    // The validity calls above have logged their own requests, and the comparison below is exact.
    pedidos.clear();
    EXPECT_EQ(operacoes(false).bloquearCartao(link, true), kMsgSemDireito);
    // Blocking a card asks for the card right alone, which is separate from the right to alter the
    // credential that a settlement asks for.
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("FRM_CAD_VORANCREDENCIADO/FN_CAD_VORANCREDENCIADO_CARTAO_ALTERAR")});
    EXPECT_EQ(situacoes(), QStringLiteral("1|I000000000000000000000001"));
    EXPECT_EQ(operacoes().bloquearCartao(link, true), QString());
    EXPECT_EQ(situacoes(), QStringLiteral("5|I000000000000000000000005"));
    EXPECT_EQ(operacoes().bloquearCartao(link, false), QString());
    EXPECT_EQ(situacoes(), QStringLiteral("1|I000000000000000000000001"));
    EXPECT_EQ(operacoes().bloquearCartao(link + 1000, true), kMsgCartaoNaoLocalizado);
}

// A credential another station holds is refused with the busy message once the lock wait
// ends, and keeps its validity.
TEST_F(ContratoVoranTest, ACredentialHeldElsewhereIsRefusedAsBusyAndKeepsItsValidity)
{
    const std::int64_t contrato = novoContrato(3, QDate(2026, 1, 10), 10, 10000);
    const std::int64_t cred = credenciado(contrato);
    // A second helper is needed because the row has to be held by a transaction outside the one
    // the operation uses.
    auto outro = novoHelper();
    qv::fb::Transaction segurando(*outro->getDatabase());
    // Assigning the column to itself locks the row without changing its value, so the final check
    // for null remains meaningful. The lock lasts until this transaction ends, so it must stay
    // open during the call below.
    qv::fb::Statement segura(segurando, QStringLiteral("update ACS_CREDENCIADO set DT_VALIDADE = DT_VALIDADE where ID = :ID"));
    segura.setParam(QStringLiteral("ID"), cred);
    segura.execute();

    EXPECT_EQ(operacoes().definirValidade(cred, QDate(2026, 5, 1)),
              QStringLiteral("O contrato está sendo alterado em outro terminal. Tente novamente."));
    // Ends the hold before the validity is read, so what is read is the committed state after both
    // sides have finished.
    segurando.rollback();
    EXPECT_TRUE(valor(QStringLiteral("select DT_VALIDADE from ACS_CREDENCIADO where ID = :ID"), {{QStringLiteral("ID"), cred}})
                    .isNull());
}

// Builds one card for each situation, then looks them all up by number. A card that may be linked
// returns its ID with no message; a refused one returns 0 and the reason.
TEST_F(ContratoVoranTest, ACardIsLinkedOnlyWhenActiveAndFree)
{
    const std::int64_t contrato = novoContrato(1, QDate(2026, 1, 10), 10, 0);
    const std::int64_t livre = novoCartao(QStringLiteral("100"), 1);
    novoCartao(QStringLiteral("200"), 2);
    vincular(contrato, novoCartao(QStringLiteral("300"), 1), 1);
    vincular(contrato, novoCartao(QStringLiteral("400"), 1), 5);
    const std::int64_t desvinculado = novoCartao(QStringLiteral("500"), 1);
    vincular(contrato, desvinculado, 2);
    // The person who will be deleted belongs to a separate contract. Deleting the first contract's
    // person would also free cards 300 and 400, which have to stay taken.
    const std::int64_t outroContrato = novoContrato(1, QDate(2026, 1, 10), 10, 0);
    const std::int64_t deContratoExcluido = novoCartao(QStringLiteral("600"), 1);
    vincular(outroContrato, deContratoExcluido, 1);
    // The link of card 600 itself stays active; only its person goes to situation 2, which is
    // enough to free the card.
    executar(QStringLiteral("update ACS_CREDENCIADO set GEN_SITUACAO_ID = 2 where FAT_CONTRATO_ID = :C"),
             {{QStringLiteral("C"), outroContrato}});

    struct Caso {
        const char* numero;
        std::int64_t cartao;
        QString mensagem;
    };
    // " 100 " finds card 100, so the number is trimmed before the search. An inactive card gets
    // the same answer as an unknown or empty number. A blocked link still holds its card, unlike
    // an inactivated one.
    const Caso casos[] = {
        {" 100 ", livre, QString()},
        {"999", 0, kMsgCartaoNaoCadastrado},
        {"", 0, kMsgCartaoNaoCadastrado},
        {"200", 0, kMsgCartaoNaoCadastrado},      // inactive card
        {"300", 0, kMsgCartaoJaVinculado},        // active link
        {"400", 0, kMsgCartaoJaVinculado},        // blocked link
        {"500", desvinculado, QString()},         // its link was inactivated
        {"600", deContratoExcluido, QString()},   // its person was deleted
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        const TCartaoParaVinculo r = verificarCartaoParaVinculo(helper, acesso, QLatin1String(c.numero));
        EXPECT_EQ(r.codCartao, c.cartao);
        EXPECT_EQ(r.mensagem, c.mensagem);
    }
}

// Runs the clean-up once with a rollback and once with a commit, with a second contract as a
// control that has to stay as it was.
TEST_F(ContratoVoranTest, ADeletedContractLeavesNoActiveCredentialOrCardLink)
{
    const std::int64_t contrato = novoContrato(3, QDate(2026, 1, 10), 10, 10000);
    const std::int64_t outro = novoContrato(3, QDate(2026, 1, 10), 10, 10000);
    for (std::int64_t c : {contrato, outro}) {
        executar(QStringLiteral("insert into VORAN_CONTRATO (ID, FAT_CONTRATO_ID, FL_STATUS) "
                                "values (gen_id(GEN_VORAN_CONTRATO_ID, 1), :C, 0)"),
                 {{QStringLiteral("C"), c}});
    }
    // One active and one blocked link, since the clean-up has to inactivate both.
    vincular(contrato, novoCartao(QStringLiteral("11"), 1), 1);
    vincular(contrato, novoCartao(QStringLiteral("12"), 1), 5);
    vincular(outro, novoCartao(QStringLiteral("13"), 1), 1);
    // Only the contract being deleted gets a billing, which accounts for the differing last counts
    // below.
    novaFatura(contrato, QDateTime(QDate(2026, 1, 10), QTime(0, 0)), 1, 10000);

    // Returns five counts for a contract: active credentialed persons, links not inactivated,
    // contract card rows in status 0, contract rows in status 0, and billings in situation 1. A
    // blocked link counts as still present because the test is "<> 2".
    const auto estado = [&](std::int64_t c) {
        return linhas(QStringLiteral("select (select count(*) from ACS_CREDENCIADO where FAT_CONTRATO_ID = :C "
                                     "and GEN_SITUACAO_ID = 1), "
                                     "(select count(*) from ACS_CRED_SMARTCARD l join ACS_CREDENCIADO a "
                                     "on a.ID = l.ACS_CREDENCIADO_ID where a.FAT_CONTRATO_ID = :C and l.GEN_SITUACAO_ID <> 2), "
                                     "(select count(*) from VORAN_CONTRATO_SMARTCARD where FAT_CONTRATO_ID = :C "
                                     "and FL_STATUS = 0), "
                                     "(select count(*) from VORAN_CONTRATO where FAT_CONTRATO_ID = :C and FL_STATUS = 0), "
                                     "(select count(*) from FAT_MOVTO where FAT_CONTRATO_ID = :C and GEN_SITUACAO_ID = 1) "
                                     "from RDB$DATABASE"),
                      {{QStringLiteral("C"), c}})[0];
    };
    const auto texto = [](const std::vector<qv::fb::Value>& l) {
        QStringList r;
        for (const auto& v : l) r << v.asString();
        return r.join(QLatin1Char('|'));
    };
    {
        qv::fb::Transaction trans(*helper.getDatabase());
        trans.start();
        inativarDependentesContrato(trans, contrato);
        trans.rollback();
    }
    // After the rollback everything is back: one person, two links, two card rows, one contract
    // row and one billing. The function therefore has to work entirely inside the caller's
    // transaction and not commit by itself.
    EXPECT_EQ(texto(estado(contrato)), QStringLiteral("1|2|2|1|1"));
    {
        qv::fb::Transaction trans(*helper.getDatabase());
        trans.start();
        inativarDependentesContrato(trans, contrato);
        trans.commit();
    }
    // The first four counts drop to zero while the billing stays: this function does not touch
    // FAT_MOVTO, so a caller has to deal with billings separately.
    EXPECT_EQ(texto(estado(contrato)), QStringLiteral("0|0|0|0|1"));
    // The other contract keeps its person, link and rows; its last count is 0 because it never had
    // a billing.
    EXPECT_EQ(texto(estado(outro)), QStringLiteral("1|1|1|1|0"));
}

// Passes the current day in as a parameter, so the results do not depend on when the test runs.
TEST(CorValidade, ByDaysToTheValidity)
{
    const QDate hoje(2026, 6, 15);
    struct Caso {
        const char* nome;
        std::optional<QDate> validade;
        TCorValidade cor;
    };
    // The cases sit on both sides of each limit. Today still counts as valid with 0 days left, 5
    // and 6 days fall in different bands, as do 10 and 11, and from 11 days on the colour is the
    // same as with no validity at all.
    const Caso casos[] = {
        {"none", std::nullopt, TCorValidade::Normal},
        {"yesterday", hoje.addDays(-1), TCorValidade::Vencida},
        {"long past", hoje.addDays(-40), TCorValidade::Vencida},
        {"today", hoje, TCorValidade::Ate5Dias},
        {"in 5 days", hoje.addDays(5), TCorValidade::Ate5Dias},
        {"in 6 days", hoje.addDays(6), TCorValidade::Ate10Dias},
        {"in 10 days", hoje.addDays(10), TCorValidade::Ate10Dias},
        {"in 11 days", hoje.addDays(11), TCorValidade::Normal},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(corValidade(c.validade, hoje), c.cor);
    }
}

}  // namespace

namespace {

// Covers both directions of the item form: a typed unit value gives the total, and a typed total
// gives a unit value from which the total is worked out again.
TEST(ItemFaturamento, TotalIsQuantityTimesTheUnitInCents)
{
    struct Caso {
        const char* nome;
        int qtde;
        const char* digitado;      // unit value typed, or total typed
        bool totalDigitado;
        std::optional<const char*> unitario;  // unit value shown afterwards; none: left as it was
        const char* total;                     // total shown afterwards
    };
    // A typed total need not survive: 100 over 3 gives a unit of 33.33, and 3 x 33.33 shows 99.99.
    // With quantity 0 there is nothing to divide by, so no unit value comes back.
    const Caso casos[] = {
        {"unit rounded to cents", 20, "1.505", false, "1.51", "30.20"},
        {"total divided by quantity", 3, "100", true, "33.33", "99.99"},
        {"no quantity: no division", 0, "100", true, std::nullopt, "0"},
        {"exact", 4, "7.25", false, "7.25", "29.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Currency digitado = *Currency::parse(c.digitado);
        if (c.totalDigitado) {
            const auto u = unitarioDoTotal(c.qtde, digitado);
            // Has to pass before the unit value is used, since the expected one is dereferenced
            // below whenever a result exists.
            ASSERT_EQ(u.has_value(), c.unitario.has_value());
            if (u) {
                EXPECT_EQ(*u, *Currency::parse(*c.unitario));
                EXPECT_EQ(totalDoItem(c.qtde, *u), *Currency::parse(c.total));
            }
        } else {
            EXPECT_EQ(digitado.rounded(2), *Currency::parse(*c.unitario));
            // The typed value goes in unrounded, so totalDoItem() has to round the unit before
            // multiplying: 20 x 1.51 = 30.20, whereas 20 x 1.505 would give 30.10.
            EXPECT_EQ(totalDoItem(c.qtde, digitado), *Currency::parse(c.total));
        }
    }
}

}  // namespace
