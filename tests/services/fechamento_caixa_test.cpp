/*
 * Checks the closing of a cash register in three layers. First comes the pure roll-up of amounts
 * over the plan of accounts, then the figures and the closing itself on a database, and last the
 * receipt text, alone and encoded for a printer. The database tests insert entries, billings,
 * stays and notes with plain SQL, ask for the figures of a scope and compare them with sums worked
 * out by hand. Closing computes the figures again for the register it is given and stores their
 * total once; later attempts, or attempts at the same moment, must leave that value alone.
 */
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_TextoFechamentoCaixa.h"
#include "tests/services/billing_fixture.h"
#include "platform/escpos/impressora.h"
#include "tests/platform/escpos/bytes_helper.h"

#include <QElapsedTimer>
#include <barrier>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace {

using qv::Currency;

// Amounts are written in cents throughout: c(1250) is 12.50.
Currency c(std::int64_t centavos) { return Currency::fromCents(centavos); }

// Roll-up over a small plan ------------------------------------------------------------------

// 1 Receita > 2 Estacionamento > {3 Mensal, 6 Rotativo}; 10 Despesa > 13 Outros; 20 Outra raiz > 21 Filha.
const std::vector<TContaPlano> kPlano = {
    {1, std::nullopt, QStringLiteral("1"), QStringLiteral("Receita")},
    {2, 1, QStringLiteral("1.1"), QStringLiteral("Estacionamento")},
    {3, 2, QStringLiteral("1.1.1"), QStringLiteral("Mensal")},
    {6, 2, QStringLiteral("1.1.4"), QStringLiteral("Rotativo")},
    {10, std::nullopt, QStringLiteral("2"), QStringLiteral("Despesa")},
    {13, 10, QStringLiteral("2.1"), QStringLiteral("Outros")},
    {20, std::nullopt, QStringLiteral("3"), QStringLiteral("Outra raiz")},
    {21, 20, QStringLiteral("3.1"), QStringLiteral("Filha")},
};

// Feeds the amounts booked directly on accounts to the roll-up and compares the complete list it
// returns, so an account that should be absent makes a case fail too.
TEST(RolarPlanoContas, EachTotalIsItsOwnAmountPlusItsChildren)
{
    struct Case {
        const char* nome;
        std::map<std::int64_t, Currency> somas;
        // The order is part of the expectation, since the lists are compared as vectors.
        std::vector<std::pair<std::int64_t, Currency>> totais;  // in list order
        // Receipts are the total of root 1 and expenses that of root 10; another root counts as
        // neither.
        Currency receitas;
        Currency despesas;
    };
    // In the third case account 2 has 5.00 of its own and child 6 has 2.50, so 2 totals 7.50 and
    // passes the same 7.50 on to root 1. Account 3 has nothing booked on it and is left out, while
    // ancestors appear even without an amount of their own.
    const Case casos[] = {
        {"leaf brings its ancestors", {{3, c(1000)}}, {{1, c(1000)}, {2, c(1000)}, {3, c(1000)}}, c(1000), {}},
        {"parent with movement in two children",
         {{3, c(1000)}, {6, c(250)}},
         {{1, c(1250)}, {2, c(1250)}, {3, c(1000)}, {6, c(250)}},
         c(1250),
         {}},
        {"parent with its own amount and a child",
         {{2, c(500)}, {6, c(250)}},
         {{1, c(750)}, {2, c(750)}, {6, c(250)}},
         c(750),
         {}},
        {"amount booked on a root", {{1, c(1234)}, {13, c(100)}}, {{1, c(1234)}, {10, c(100)}, {13, c(100)}}, c(1234), c(100)},
        {"expense root alone", {{10, c(700)}}, {{10, c(700)}}, {}, c(700)},
        {"account under another root is neither receipt nor expense",
         {{21, c(900)}, {6, c(100)}},
         {{1, c(100)}, {2, c(100)}, {6, c(100)}, {20, c(900)}, {21, c(900)}},
         c(100),
         {}},
        {"account missing from the plan is left out", {{99, c(500)}}, {}, {}, {}},
    };
    for (const Case& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TRollupContas r = rolarPlanoContas(kPlano, caso.somas);
        std::vector<std::pair<std::int64_t, Currency>> totais;
        // Reduced to key and amount; the parent and the description have their own test.
        for (const auto& conta : r.contas) totais.emplace_back(conta.codPlConta, conta.valorPlConta);
        EXPECT_EQ(totais, caso.totais);
        EXPECT_EQ(r.receitas, caso.receitas);
        EXPECT_EQ(r.despesas, caso.despesas);
    }
}

// Two leaves under different roots bring in their ancestors, which makes the five rows 1, 2, 3, 10
// and 13. The description joins the account's code and its name with a dash, and a root has no
// parent.
TEST(RolarPlanoContas, RowsCarryParentAndDescriptionInDescriptionOrder)
{
    const TRollupContas r = rolarPlanoContas(kPlano, {{13, c(100)}, {3, c(100)}});
    // Asserted because the checks below index up to position 4.
    ASSERT_EQ(r.contas.size(), 5u);
    EXPECT_EQ(r.contas[0].descPlConta, QStringLiteral("1 - Receita"));
    EXPECT_FALSE(r.contas[0].codPlContaPai.has_value());
    EXPECT_EQ(r.contas[2].descPlConta, QStringLiteral("1.1.1 - Mensal"));
    EXPECT_EQ(r.contas[2].codPlContaPai, std::optional<std::int64_t>(2));
    EXPECT_EQ(r.contas[4].descPlConta, QStringLiteral("2.1 - Outros"));
}

// Figures on a real database ------------------------------------------------------------------

class FechamentoCaixaTest : public qv::test::BillingTest {
protected:
    // Each test starts with one open operator register under a general register, both of the user
    // "caixa1", whose login is expected later beside the notes.
    FechamentoCaixaTest()
    {
        operador = novoUsuario(QStringLiteral("caixa1"));
        geral = novoCaixaGeral(QDateTime::currentDateTime(), operador);
        caixa = novoCaixaOperador(geral, operador);
        // An opening amount that differs from zero shows whether it leaks into the totals: it must
        // appear as vlAbertura only.
        executar(QStringLiteral("update FIN_CAIXAOPERADOR set VL_ABERTURA = 100 where ID = :ID"), {{QStringLiteral("ID"), caixa}});
    }

    // The share of an entry booked on one account of the plan. Situation 1 is active and 2
    // deleted, here as in the other rows this fixture inserts.
    struct Rateio {
        std::int64_t conta;
        std::int64_t centavos;
        int situacao = 1;
    };
    // A payment of an entry by one form of payment. In the expected figures 1 is cash, 2 cheque, 3
    // debit card and 4 credit card.
    struct Baixa {
        std::int64_t forma;
        std::int64_t centavos;
        int situacao = 1;
    };

    // Writes an entry with its shares and payments straight into the tables. For tipo, 1 is a
    // receipt and 2 an expense; for sitLanc, 101 is pending and 102 settled. The payments are not
    // checked against the shares, so a caller who wants the forms to add up to the total must pass
    // matching amounts.
    std::int64_t entrada(std::int64_t caixaOperador, int tipo, int sitLanc, int situacao, std::vector<Rateio> rateios,
                         std::vector<Baixa> baixas)
    {
        // The number is drawn first because the shares and payments below refer to it.
        const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_FIN_MOVTO_ID, 1) from RDB$DATABASE")).asInt64();
        // Only active shares make up the entry's value. With 5.00 active and 8.00 deleted the
        // entry is worth 5.00, which keeps the sum of entries equal to the rolled-up accounts.
        Currency total;
        for (const Rateio& r : rateios)
            if (r.situacao == 1) total += c(r.centavos);
        executar(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                "TP_LANCAMENTO, FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) "
                                "values (:ID, :CAIXA, :VL, current_timestamp, 'teste', :TIPO, 0, :SIT, :SITUACAO)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("CAIXA"), caixaOperador},
                  {QStringLiteral("VL"), total},
                  {QStringLiteral("TIPO"), tipo},
                  {QStringLiteral("SIT"), sitLanc},
                  {QStringLiteral("SITUACAO"), situacao}});
        for (const Rateio& r : rateios) {
            executar(QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
                                    "values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :M, :C, :V, :S)"),
                     {{QStringLiteral("M"), id},
                      {QStringLiteral("C"), r.conta},
                      {QStringLiteral("V"), c(r.centavos)},
                      {QStringLiteral("S"), r.situacao}});
        }
        for (const Baixa& b : baixas) {
            executar(QStringLiteral("insert into FIN_MOVTO_BAIXA (ID, FIN_MOVTO_ID, FIN_FORMA_PGTO_ID, VL_BAIXA, GEN_SITUACAO_ID) "
                                    "values (gen_id(GEN_FIN_MOVTO_BAIXA_ID, 1), :M, :F, :V, :S)"),
                     {{QStringLiteral("M"), id},
                      {QStringLiteral("F"), b.forma},
                      {QStringLiteral("V"), c(b.centavos)},
                      {QStringLiteral("S"), b.situacao}});
        }
        return id;
    }

    // Person 7, "Pagante Um", with contract 9.
    void pagante()
    {
        // Call this before making a billing with a contract, because fatura then writes person 7,
        // and the list of payers is expected to show this name.
        executar(QStringLiteral("insert into ENTIDADE (ID, HANDLE25, NM_ENTIDADE, FK_TIPOPESSOA) "
                                "values (7, '1000000000000000000000007', 'Pagante Um', 'I000000000000000000000001')"));
        executar(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, "
                                "VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID) "
                                "values (9, 7, '2024-01-01', '2024-01-01 08:00', 5, 150, 1, 1)"));
    }

    // A billing; one of a contract is billed to the contract's person, 7.
    void fatura(int id, std::optional<int> contrato, int situacao = 1)
    {
        // A billing without contract gets null for both the contract and the person, so it belongs
        // to no payer.
        executar(QStringLiteral("insert into FAT_MOVTO (ID, FAT_CONTRATO_ID, PES_PESSOA_ID, DH_MOVTO, GEN_SIT_FAT, "
                                "GEN_SITUACAO_ID) values (:ID, :C, :P, current_timestamp, 102, :S)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("C"), contrato ? qv::fb::Value(*contrato) : qv::fb::Value()},
                  {QStringLiteral("P"), contrato ? qv::fb::Value(7) : qv::fb::Value()},
                  {QStringLiteral("S"), situacao}});
    }

    // Quantity comes before value, the reverse of the placeholders in the SQL, where %1 is the
    // value. Both are pasted in as SQL numbers: "2" and "10" make two units at 10.00, that is
    // 20.00.
    void item(int id, int movto, int produto, const char* qt, const char* vl, int situacao = 1)
    {
        executar(QStringLiteral("insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, "
                                "GEN_SITUACAO_ID) values (:ID, :M, :P, %1, %2, :S)")
                     .arg(QLatin1String(vl), QLatin1String(qt)),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("M"), movto}, {QStringLiteral("P"), produto},
                  {QStringLiteral("S"), situacao}});
    }

    void vinculo(int movto, std::int64_t entrada, int situacao = 1)
    {
        // Link numbers come from the fixture's own counter, so the first is 1001. One billing may
        // be linked to several entries and one entry to several billings.
        executar(QStringLiteral("insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) "
                                "values (:ID, :M, :E, :S)"),
                 {{QStringLiteral("ID"), ++vinculos}, {QStringLiteral("M"), movto}, {QStringLiteral("E"), entrada},
                  {QStringLiteral("S"), situacao}});
    }

    QString tabelaPreco(const char* nome)
    {
        // Each call draws a new handle, so two calls with the same name give two tables that
        // differ only by key.
        const QString h = helper.getGenerator(QStringLiteral("VORAN_TABELAPRECO"));
        executar(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, NU_CONVENIO, "
                                "FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) values (:H, :N, 0, 0, 0, 1, 1, 1)"),
                 {{QStringLiteral("H"), h}, {QStringLiteral("N"), QString::fromLatin1(nome)}});
        return h;
    }

    // A casual stay of the register; `cp` is the amount paid, as SQL ("null" for none).
    void estadia(const QString& tabela, const char* situacao, const char* cp)
    {
        // The stay is booked on the fixture's register. The amount goes into the text and not into
        // a parameter, which is what lets a caller pass the word null.
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                                "FIN_CAIXAOPERADOR_ID, FK_CATEGORIA, VL_CP, VL_CCP, VL_AVULSO, FK_EMPRESA) values (:H, "
                                "gen_id(GEN_VORAN_MOVTO_ID, 1), 'ABC1234', current_timestamp, :SIT, 0, :CAIXA, :TAB, %1, 0, 0, "
                                "'i000000000000000000000001')")
                     .arg(QLatin1String(cp)),
                 {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("VORAN_MOVTO"))},
                  {QStringLiteral("SIT"), QString::fromLatin1(situacao)},
                  {QStringLiteral("CAIXA"), caixa},
                  {QStringLiteral("TAB"), tabela}});
    }

    // Entries, billing, parking movements and notes of every kind on the register.
    void movimentoCompleto()
    {
        // The settled active receipts here are 50.00, 12.34 and 5.00, together 67.34, against one
        // expense of 7.50. The first is split over two accounts and paid in two forms; its key is
        // kept for the billing below.
        const std::int64_t e1 = entrada(caixa, 1, 102, 1, {{3, 3000}, {6, 2000}}, {{1, 3000}, {3, 2000}});
        entrada(caixa, 1, 102, 1, {{1, 1234}}, {{1, 1234}});                      // on the receipt root itself
        entrada(caixa, 2, 102, 1, {{13, 750}}, {{1, 750}});                       // expense paid in cash
        entrada(caixa, 1, 101, 1, {{6, 9900}}, {});                               // pending
        entrada(caixa, 1, 102, 2, {{6, 4000}}, {{2, 4000}});                      // deleted entry
        entrada(caixa, 1, 102, 1, {{2, 500}, {6, 800, 2}}, {{4, 500}, {4, 300, 2}});  // deleted rows beside active ones

        pagante();
        fatura(500, 9);
        // The active items give 2 x 10 = 20.00 for product 1 and 1 x 5.5 = 5.50 for product 2. The
        // third, 4 x 1, is deleted and would raise the first line to 24.00 if it were counted.
        item(501, 500, 1, "2", "10");
        item(502, 500, 2, "1", "5.5");
        item(503, 500, 1, "4", "1", 2);
        vinculo(500, e1);

        const QString tabela = tabelaPreco("ROTATIVO");
        // Two paid stays make 12.00. The third has no amount and goes to the tolerance line, and
        // the fourth counts nowhere because its situation is not the closed one.
        estadia(tabela, kFechado, "8");
        estadia(tabela, kFechado, "4");
        estadia(tabela, kFechado, "null");  // tolerance
        estadia(tabela, "i000000000000000000000001", "9");  // still in the patio

        // The notes are dated in 2024 although the register is opened at the current time, so they
        // can be found only through their register and not by a date near the opening.
        const auto nota = [&](const char* texto, const char* hora, int automatico, int situacao) {
            executar(QStringLiteral("insert into FIN_CAIXA_OBS (ID, FIN_CAIXAOPERADOR_ID, TX_OBSERVACAO, DH_OBSERVACAO, "
                                    "FL_AUTOMATICO, GEN_SITUACAO_ID) values (gen_id(GEN_FIN_CAIXA_OBS_ID, 1), :CAIXA, :TX, "
                                    ":DH, :AUTO, :S)"),
                     {{QStringLiteral("CAIXA"), caixa},
                      {QStringLiteral("TX"), QString::fromLatin1(texto)},
                      {QStringLiteral("DH"), QDateTime(QDate(2024, 3, 5), QTime::fromString(QLatin1String(hora), u"hh:mm"))},
                      {QStringLiteral("AUTO"), automatico},
                      {QStringLiteral("S"), situacao}});
        };
        nota("Sangria", "10:00", 1, 1);
        nota("Troco conferido", "11:00", 0, 1);
        nota("Apagada", "12:00", 0, 2);
    }

    Currency somaSql(const QString& sql)
    {
        // The statement must use :CAIXA, the only parameter given. A sum over no rows is null in
        // SQL, which is read here as zero.
        const auto v = valor(sql, {{QStringLiteral("CAIXA"), caixa}});
        return v.isNull() ? Currency() : v.asCurrency();
    }

    // The stay situation that the figures accept; a stay with another one is left out even when it
    // has an amount.
    static constexpr const char* kFechado = "i000000000000000000000004";
    // Starts well above the billing and item numbers used in the tests and grows with each link,
    // so a link's key is not mistaken for one of theirs.
    int vinculos = 1000;
    std::int64_t operador = 0;
    std::int64_t geral = 0;
    std::int64_t caixa = 0;
    TFechamentoCaixa fechamento{helper};
};

// Checks each section of the figures for one register holding active, pending and deleted rows
// side by side. A row that should not count has an amount of its own, so including it by mistake
// would shift a total.
TEST_F(FechamentoCaixaTest, FiguresOfARegisterWithEntriesOfEveryKind)
{
    movimentoCompleto();
    const TFigurasFechamento f = fechamento.figuras(TEscopoCaixa::caixaOperador(caixa));

    std::vector<std::pair<std::int64_t, Currency>> contas;
    for (const auto& conta : f.contas.contas) contas.emplace_back(conta.codPlConta, conta.valorPlConta);
    // Account 2 has 5.00 of its own plus 30.00 and 20.00 from its children, 55.00 in all; root 1
    // adds its own 12.34 and reaches 67.34. The pending 99.00, the deleted entry of 40.00 and the
    // deleted share of 8.00 are missing.
    const std::vector<std::pair<std::int64_t, Currency>> esperadas = {
        {1, c(6734)}, {2, c(5500)}, {3, c(3000)}, {6, c(2000)}, {10, c(750)}, {13, c(750)}};
    EXPECT_EQ(contas, esperadas);
    EXPECT_EQ(f.contas.receitas, c(6734));
    EXPECT_EQ(f.contas.despesas, c(750));
    // 67.34 less 7.50. The opening 100.00 is reported beside the total and not added to it.
    EXPECT_EQ(f.total(), c(5984));
    EXPECT_EQ(f.vlAbertura, c(10000));

    // The register's figures add up to its settled active entries.
    const QString somaEntradas = QStringLiteral("select sum(VL_MOVTO) from FIN_MOVTO where FIN_CAIXAOPERADOR_ID = :CAIXA "
                                                "and GEN_SITUACAO_ID = 1 and GEN_SIT_LANC = 102 and TP_LANCAMENTO = %1");
    // A second way to the same number: the entries' own values are summed directly, without going
    // through the accounts. The %1 in the text selects receipts with 1 and expenses with 2.
    EXPECT_EQ(f.contas.receitas, somaSql(somaEntradas.arg(1)));
    EXPECT_EQ(f.contas.despesas, somaSql(somaEntradas.arg(2)));

    std::vector<std::pair<QString, Currency>> formas;
    for (const auto& forma : f.formasPgto) formas.emplace_back(forma.deFormaPgto, forma.vlTotal);
    // Cash is 30.00 + 12.34 - 7.50 = 34.84, because a payment of an expense is subtracted. Cheque
    // stays in the list at zero: its only payment belongs to a deleted entry.
    const std::vector<std::pair<QString, Currency>> formasEsperadas = {{QStringLiteral("Dinheiro"), c(3484)},
                                                                        {QStringLiteral("Cheque"), c(0)},
                                                                        {QStringLiteral("Cartão. Débito"), c(2000)},
                                                                        {QStringLiteral("Cartão Crédito"), c(500)}};
    EXPECT_EQ(formas, formasEsperadas);
    Currency somaFormas;
    for (const auto& forma : f.formasPgto) somaFormas += forma.vlTotal;
    EXPECT_EQ(somaFormas, f.total()) << "every settled entry is paid in full";

    // The names are read from the database, so the expectation does not depend on how the schema
    // calls its seeded products.
    const QString produto1 = valor(QStringLiteral("select NM_PRODUTO from FAT_PRODUTO where ID = 1")).asString();
    const QString produto2 = valor(QStringLiteral("select NM_PRODUTO from FAT_PRODUTO where ID = 2")).asString();
    ASSERT_EQ(f.faturamento.size(), 4u);
    const auto linha = [](const TFaturamentoFechamento& l) { return std::make_tuple(l.tipo, l.deTabelaPreco, l.vlQtde, l.vlTotal); };
    // A map, because the order of the two casual lines follows product names that the test does
    // not fix; the lines after them are checked by position.
    const auto avulso = std::map<QString, std::pair<Currency, Currency>>{{produto1, {Currency::fromInt(2), c(2000)}},
                                                                         {produto2, {Currency::fromInt(1), c(550)}}};
    for (int i = 0; i < 2; ++i) {
        const auto& l = f.faturamento[i];
        EXPECT_EQ(l.tipo, QStringLiteral("AVULSO"));
        ASSERT_TRUE(avulso.count(l.deTabelaPreco)) << l.deTabelaPreco.toStdString();
        EXPECT_EQ(std::make_pair(l.vlQtde, l.vlTotal), avulso.at(l.deTabelaPreco));
    }
    // The closed stays of 8.00 and 4.00 share one line. The one without amount makes a tolerance
    // line with quantity 1 and value zero.
    EXPECT_EQ(linha(f.faturamento[2]), std::make_tuple(QStringLiteral("POS"), QStringLiteral("ROTATIVO"), Currency::fromInt(2), c(1200)));
    EXPECT_EQ(linha(f.faturamento[3]),
              std::make_tuple(QStringLiteral("TOLERANCIA"), QStringLiteral("ROTATIVO"), Currency::fromInt(1), c(0)));
    // 20.00 + 5.50 for the casual items and 12.00 for the stays, 37.50 together. This is
    // independent of the 59.84 received: one follows the billing, the other the cash.
    EXPECT_EQ(f.totalAvulso, c(2550));
    EXPECT_EQ(f.totalPos, c(1200));
    EXPECT_EQ(f.totalFaturamento(), c(3750));

    ASSERT_EQ(f.pagantes.size(), 1u);
    EXPECT_EQ(f.pagantes[0].nmPessoa, QStringLiteral("Pagante Um"));
    // The quantity sums the active items, 2 + 1, while the value is the 50.00 of the entry that
    // paid them, not the 25.50 the items are worth.
    EXPECT_EQ(f.pagantes[0].qtTotal, Currency::fromInt(3));
    EXPECT_EQ(f.pagantes[0].vlTotal, c(5000)) << "the entry counts once, whatever its items";

    ASSERT_EQ(f.anotacoes.size(), 2u);
    // Latest first: 11:00 comes before 10:00, the reverse of the order of insertion, and the note
    // deleted at 12:00 is absent.
    EXPECT_EQ(f.anotacoes[0].txObservacao, QStringLiteral("Troco conferido"));
    EXPECT_FALSE(f.anotacoes[0].automatico);
    EXPECT_EQ(f.anotacoes[1].txObservacao, QStringLiteral("Sangria"));
    EXPECT_TRUE(f.anotacoes[1].automatico);
    // The note was inserted without naming a user, so this login can come only from the register's
    // operator.
    EXPECT_EQ(f.anotacoes[1].nmLogin, QStringLiteral("caixa1"));
}

// Billings reached from more than one entry count once; products and price tables that share a
// name make one line; only the active links, billings and items of active entries count.
TEST_F(FechamentoCaixaTest, BillingLinesCountEachBillingOnceAndJoinWhatSharesAName)
{
    // Two active entries and a deleted one. Several billings below are reached by more than one
    // route, so a plain join over the links would count items twice.
    const std::int64_t e1 = entrada(caixa, 1, 102, 1, {{6, 4000}}, {{1, 4000}});
    const std::int64_t e2 = entrada(caixa, 1, 102, 1, {{6, 2300}}, {{1, 2300}});
    const std::int64_t apagada = entrada(caixa, 1, 102, 2, {{6, 900}}, {{1, 900}});
    pagante();
    fatura(600, {});  // casual, paid by two entries
    // Linked to both e1 and e2, yet expected once: 2 x 10 = 20.00 and 1 x 3.5 = 3.50. The seven
    // units of the third item are deleted.
    item(601, 600, 1, "2", "10");
    item(602, 600, 2, "1", "3.5");
    item(603, 600, 2, "7", "1", 2);
    vinculo(600, e1);
    vinculo(600, e2);
    fatura(700, 9);  // of the contract: products 4 and 5 share their name
    // One unit at 100.00 and two at 25.00, from two products with one name, make a single line of
    // quantity 3 and 150.00.
    item(701, 700, 4, "1", "100");
    item(702, 700, 5, "2", "25");
    vinculo(700, e1);
    fatura(800, 9, 2);  // deleted billing
    item(801, 800, 1, "5", "10");
    vinculo(800, e2);
    fatura(900, 9);  // reached through a deleted link and a deleted entry only
    item(901, 900, 1, "5", "10");
    vinculo(900, e2, 2);
    vinculo(900, apagada);

    // Two price tables with different handles and the same name: their stays of 8.00 and 4.00 must
    // meet in one line of 12.00.
    const QString diurna = tabelaPreco("ROTATIVO");
    const QString noturna = tabelaPreco("ROTATIVO");
    estadia(diurna, kFechado, "8");
    estadia(noturna, kFechado, "4");
    estadia(noturna, kFechado, "null");
    estadia(tabelaPreco("MOTO"), kFechado, "3");

    const auto nome = [this](int produto) {
        return valor(QStringLiteral("select NM_PRODUTO from FAT_PRODUTO where ID = :ID"), {{QStringLiteral("ID"), produto}}).asString();
    };
    // The merged line proves something only if products 4 and 5 really share their name, so the
    // test stops when the seeded names differ.
    ASSERT_EQ(nome(4), nome(5));
    std::map<std::pair<QString, QString>, std::pair<Currency, Currency>> esperadas = {
        {{QStringLiteral("AVULSO"), nome(1)}, {Currency::fromInt(2), c(2000)}},
        {{QStringLiteral("AVULSO"), nome(2)}, {Currency::fromInt(1), c(350)}},
        {{QStringLiteral("AVULSO"), nome(4)}, {Currency::fromInt(3), c(15000)}},
        {{QStringLiteral("POS"), QStringLiteral("MOTO")}, {Currency::fromInt(1), c(300)}},
        {{QStringLiteral("POS"), QStringLiteral("ROTATIVO")}, {Currency::fromInt(2), c(1200)}},
        {{QStringLiteral("TOLERANCIA"), QStringLiteral("ROTATIVO")}, {Currency::fromInt(1), c(0)}}};

    const TFigurasFechamento f = fechamento.figuras(TEscopoCaixa::caixaOperador(caixa));
    std::map<std::pair<QString, QString>, std::pair<Currency, Currency>> linhas;
    for (const auto& l : f.faturamento) {
        // The insertion result is checked because a repeated type and name would otherwise be
        // dropped silently by the map, and two split lines could pass as one.
        EXPECT_TRUE(linhas.emplace(std::make_pair(l.tipo, l.deTabelaPreco), std::make_pair(l.vlQtde, l.vlTotal)).second)
            << "one line of " << l.tipo.toStdString() << " " << l.deTabelaPreco.toStdString();
    }
    EXPECT_EQ(linhas, esperadas);
    // 20.00 + 3.50 + 150.00 for the casual lines; the post-paid total below is 12.00 + 3.00.
    EXPECT_EQ(f.totalAvulso, c(17350));
    EXPECT_EQ(f.totalPos, c(1500));

    ASSERT_EQ(f.pagantes.size(), 1u);
    EXPECT_EQ(f.pagantes[0].nmPessoa, QStringLiteral("Pagante Um"));
    EXPECT_EQ(f.pagantes[0].qtTotal, Currency::fromInt(3));
    // Only e1 counts, through billing 700. Entry e2 also pays the casual billing, which has no
    // person; its other two routes are a deleted billing and a deleted link.
    EXPECT_EQ(f.pagantes[0].vlTotal, c(4000)) << "the entries of the contract's active billings, once each";
}

// A part must hold the same values as the full figures and leave the other sections empty. The
// general register also differs from the operator's in one rule: its notes include the deleted
// ones.
TEST_F(FechamentoCaixaTest, PartsAreTheFiguresPageByPageAndTheGeneralRegisterKeepsDeletedNotes)
{
    movimentoCompleto();
    const auto textos = [](const TFigurasFechamento& f) {
        QStringList t;
        for (const auto& a : f.anotacoes) t.append(a.txObservacao);
        return t;
    };
    const TFigurasFechamento operadorTodo = fechamento.figuras(TEscopoCaixa::caixaOperador(caixa));
    EXPECT_EQ(textos(operadorTodo), (QStringList{"Troco conferido", "Sangria"}));

    const TEscopoCaixa doGeral = TEscopoCaixa::caixaGeral(geral);
    const TFigurasFechamento todo = fechamento.figuras(doGeral);
    // The deleted note comes first because it is the latest, at 12:00; deletion does not change
    // its place in the order.
    EXPECT_EQ(textos(todo), (QStringList{"Apagada", "Troco conferido", "Sangria"}));

    // The summary covers the accounts, the receipts and expenses, and the forms of payment. The
    // empty lists show that billing and notes were not loaded with it.
    const auto resumo = fechamento.parte(doGeral, TFechamentoCaixa::Parte::Resumo);
    EXPECT_EQ(resumo.contas.receitas, todo.contas.receitas);
    EXPECT_EQ(resumo.contas.despesas, todo.contas.despesas);
    EXPECT_EQ(resumo.contas.contas.size(), todo.contas.contas.size());
    EXPECT_EQ(resumo.formasPgto.size(), todo.formasPgto.size());
    EXPECT_TRUE(resumo.faturamento.empty() && resumo.anotacoes.empty());

    // The billing part brings its lines, both totals and the payers, but no accounts.
    const auto fat = fechamento.parte(doGeral, TFechamentoCaixa::Parte::Faturamento);
    EXPECT_EQ(fat.faturamento.size(), todo.faturamento.size());
    EXPECT_EQ(fat.totalPos, todo.totalPos);
    EXPECT_EQ(fat.totalAvulso, todo.totalAvulso);
    EXPECT_EQ(fat.pagantes.size(), todo.pagantes.size());
    EXPECT_TRUE(fat.contas.contas.empty());

    EXPECT_EQ(textos(fechamento.parte(doGeral, TFechamentoCaixa::Parte::Anotacoes)), textos(todo));
}

// Gives three registers amounts that cannot be confused, 10.00, 2.00 and 0.30, so a receipt total
// tells exactly which of them a scope included.
TEST_F(FechamentoCaixaTest, ScopesCoverTheirRegisters)
{
    const std::int64_t outroOperador = novoUsuario(QStringLiteral("caixa2"));
    const std::int64_t vizinho = novoCaixaOperador(geral, outroOperador);
    const std::int64_t outroGeral = novoCaixaGeral(QDateTime::currentDateTime(), outroOperador);
    const std::int64_t alheio = novoCaixaOperador(outroGeral, outroOperador);
    // Only the opening time moves to 2020; the entry made below is still dated now. The old period
    // must find it all the same, which shows that a period selects registers by their opening and
    // not entries by their date.
    executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_ABERTURA = '2020-01-01 10:00' where ID = :ID"),
             {{QStringLiteral("ID"), alheio}});
    entrada(caixa, 1, 102, 1, {{6, 1000}}, {{1, 1000}});
    entrada(vizinho, 1, 102, 1, {{6, 200}}, {{1, 200}});
    entrada(alheio, 1, 102, 1, {{6, 30}}, {{1, 30}});

    // The window is built from the database's clock, and the day on each side leaves room for the
    // moments at which the registers were opened.
    const QDateTime agora = valor(QStringLiteral("select current_timestamp from RDB$DATABASE")).asDateTime();
    struct Case {
        const char* nome;
        TEscopoCaixa escopo;
        std::int64_t receitas;
    };
    // 12.00 is the fixture's register plus its neighbour under the same general register. The
    // current period gives the same sum, since the third register now counts as opened in 2020.
    const Case casos[] = {
        {"one operator register", TEscopoCaixa::caixaOperador(caixa), 1000},
        {"every register of a general register", TEscopoCaixa::caixaGeral(geral), 1200},
        {"registers opened in a period", TEscopoCaixa::periodo(agora.addDays(-1), agora.addDays(1)), 1200},
        {"an old period", TEscopoCaixa::periodo(QDateTime(QDate(2020, 1, 1), QTime()), QDateTime(QDate(2020, 1, 2), QTime())), 30},
        {"an unknown register", TEscopoCaixa::caixaOperador(9999), 0},
    };
    for (const Case& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TFigurasFechamento f = fechamento.figuras(caso.escopo);
        EXPECT_EQ(f.contas.receitas, c(caso.receitas));
        // Even the unknown register must list the forms of payment, all at zero, so the first
        // position can be read in each case.
        ASSERT_FALSE(f.formasPgto.empty());
        // The entries here are all paid in cash, the first form in the list, so that form must
        // equal the receipts.
        EXPECT_EQ(f.formasPgto[0].vlTotal, c(caso.receitas));
    }
}

// Closing takes nothing but the register's number, so the stored amount cannot be one that a
// screen loaded earlier.
TEST_F(FechamentoCaixaTest, ClosingStoresTheFiguresOfTheMomentOnce)
{
    entrada(caixa, 1, 102, 1, {{6, 1000}}, {{1, 1000}});
    entrada(caixa, 2, 102, 1, {{13, 300}}, {{1, 300}});

    // An entry settled after a screen loaded its figures still counts.
    const TFigurasFechamento carregadas = fechamento.figuras(TEscopoCaixa::caixaOperador(caixa));
    entrada(caixa, 1, 102, 1, {{6, 55}}, {{1, 55}});
    // 10.00 - 3.00. The figures already loaded do not change when the entry of 0.55 arrives.
    EXPECT_EQ(carregadas.total(), c(700));

    const auto primeiro = fechamento.fechar(caixa);
    EXPECT_EQ(primeiro.resultado, TFechamentoCaixa::Resultado::Fechado);
    ASSERT_TRUE(primeiro.caixa.has_value());
    EXPECT_FALSE(primeiro.caixa->aberto());
    // 7.00 plus the later 0.55. The opening amount of 100.00 is not part of the stored value.
    EXPECT_EQ(primeiro.caixa->vlFechamento, std::optional<Currency>(c(755)));

    // Plants a value that no computation here would give, so that a second closing which rewrote
    // the register would be noticed.
    executar(QStringLiteral("update FIN_CAIXAOPERADOR set VL_FECHAMENTO = 1 where ID = :ID"), {{QStringLiteral("ID"), caixa}});
    // The answer still carries the register's row as it stands, with the planted value and the
    // first closing time.
    const auto segundo = fechamento.fechar(caixa);
    EXPECT_EQ(segundo.resultado, TFechamentoCaixa::Resultado::JaFechado);
    EXPECT_EQ(segundo.caixa->vlFechamento, std::optional<Currency>(Currency::fromInt(1))) << "a closed register is not rewritten";
    EXPECT_EQ(segundo.caixa->fechamento, primeiro.caixa->fechamento);

    EXPECT_EQ(fechamento.fechar(9999).resultado, TFechamentoCaixa::Resultado::Inexistente);
}

// Two connections close the same register at the same moment, over three rounds because a race may
// not show at the first attempt. Exactly one must close it, and the other must learn that it is
// already closed.
TEST_F(FechamentoCaixaTest, TwoAttachmentsClosingOneRegisterOneWins)
{
    entrada(caixa, 1, 102, 1, {{6, 1000}}, {{1, 1000}});
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        // A closed register cannot be closed again, so each later round opens a new one under a
        // new user.
        const std::int64_t alvo = rodada == 0 ? caixa : novoCaixaOperador(geral, novoUsuario(QStringLiteral("op%1").arg(rodada)));
        // Each thread gets a helper of its own, so the two closings meet in the database and not
        // in shared objects of this process.
        auto a = novoHelper();
        auto b = novoHelper();
        // Holds both threads until each has built its object, so that the two calls to fechar
        // start as close together as possible.
        std::barrier largada(2);
        TFechamentoCaixa::Resultado ra{}, rb{};
        std::thread ta([&] {
            TFechamentoCaixa f(*a);
            largada.arrive_and_wait();
            ra = f.fechar(alvo).resultado;
        });
        std::thread tb([&] {
            TFechamentoCaixa f(*b);
            largada.arrive_and_wait();
            rb = f.fechar(alvo).resultado;
        });
        // Both results are written by the threads and may be read only after the joins.
        ta.join();
        tb.join();
        // Each comparison adds 0 or 1, so the sum is 2 if both believed they had closed the
        // register and 0 if neither did.
        const int fechados = (ra == TFechamentoCaixa::Resultado::Fechado) + (rb == TFechamentoCaixa::Resultado::Fechado);
        EXPECT_EQ(fechados, 1);
        EXPECT_TRUE(ra == TFechamentoCaixa::Resultado::JaFechado || rb == TFechamentoCaixa::Resultado::JaFechado);
        EXPECT_FALSE(valor(QStringLiteral("select DH_FECHAMENTO from FIN_CAIXAOPERADOR where ID = :ID"),
                           {{QStringLiteral("ID"), alvo}})
                         .isNull());
    }
}

// A settlement on another attachment holds the register's row (as the settlements lock it) while
// the closing runs: the closing waits for it and then closes with its amount; a settlement that
// outlasts the wait leaves the register open and reads as in use, never as closed.
TEST_F(FechamentoCaixaTest, AClosingWaitsForASettlementHoldingTheRegister)
{
    entrada(caixa, 1, 102, 1, {{6, 1000}}, {{1, 1000}});
    // Pending and without payments: it enters the receipts only if the transaction below, which
    // settles it, is committed.
    const std::int64_t pendente = entrada(caixa, 1, 101, 1, {{6, 250}}, {});
    struct Caso {
        const char* nome;
        bool liberaDuranteEspera;
        TFechamentoCaixa::Resultado resultado;
        std::optional<Currency> vlFechamento;
    };
    // The order matters. The first case leaves the register open and rolls its settlement back, so
    // the second can settle the same entry again and close with 10.00 + 2.50 = 12.50.
    const Caso casos[] = {
        {"settlement outlasting the wait", false, TFechamentoCaixa::Resultado::EmUso, std::nullopt},
        {"settlement ending within the wait", true, TFechamentoCaixa::Resultado::Fechado, c(1250)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Owns the connection used by the transaction declared after it, and so must be destroyed
        // later, which the order of declaration ensures.
        auto outro = novoHelper();
        qv::fb::Transaction baixa(*outro->getDatabase());
        // In Firebird, "with lock" holds the row until the transaction ends, even though nothing
        // on the register is changed.
        qv::fb::firstRow(baixa, QStringLiteral("select ID from FIN_CAIXAOPERADOR where ID = :ID with lock"),
                         {{QStringLiteral("ID"), caixa}});
        qv::fb::Statement baixada(baixa, QStringLiteral("update FIN_MOVTO set GEN_SIT_LANC = 102 where ID = :ID"));
        baixada.setParam(QStringLiteral("ID"), pendente);
        baixada.execute();

        // Written by the closing thread and read only after the join, so it needs no lock of its
        // own.
        TFechamentoCaixa::TFechamento fechado;
        QElapsedTimer tempo;
        tempo.start();
        std::thread fechando([&] { fechado = fechamento.fechar(caixa); });
        if (caso.liberaDuranteEspera) {
            // Gives the closing time to reach the locked row and start waiting, so that the commit
            // arrives during the wait and not before it.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            baixa.commit();
        }
        // In the first case the settlement is still open here, so the join returns only once the
        // closing has given up waiting by itself.
        fechando.join();
        // Bounds the wait: a closing that waited without limit would hang on the join above, and a
        // very long one fails here.
        EXPECT_LT(tempo.elapsed(), 20000);
        // Only the case that did not commit is still active; the rollback frees the register and
        // returns the entry to pending for the next case.
        if (baixa.isActive()) baixa.rollback();
        EXPECT_EQ(fechado.resultado, caso.resultado);
        ASSERT_TRUE(fechado.caixa.has_value());
        // Open and without a closing value go together: a register reported as in use must not
        // have been partly written.
        EXPECT_EQ(fechado.caixa->aberto(), !caso.vlFechamento.has_value());
        EXPECT_EQ(fechado.caixa->vlFechamento, caso.vlFechamento);
    }
}

// Thermal text ------------------------------------------------------------------------------

TEST(TextoFechamentoCaixa, FortyEightColumnsByteForByte)
{
    // The figures are filled in by hand, without a database, so the expected text depends on the
    // layout alone. The angle brackets in the company name show that "<" is escaped and cannot be
    // taken for a layout tag.
    TCabecalhoFechamento cab;
    cab.empresa.nmEmpresa = QStringLiteral("Estacionamento <Centro>");
    cab.empresa.nuCnpj = QStringLiteral("12.345.678/0001-90");
    cab.emissao = QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15));
    cab.operador = QStringLiteral("caixa1");
    cab.abertura = QStringLiteral("05/03/2024 08:00:00");

    TFigurasFechamento f;
    // The second description is longer than the 35 columns before the value, so its first 35
    // characters go out as a piece and the amount stands on the line with the rest. The accounts
    // do not add up to the receipts below: the text prints the totals it is given.
    f.contas.contas = {{1, std::nullopt, QStringLiteral("1 - Receita"), c(6734)},
                       {6, 2, QStringLiteral("1.1.4 - Uma conta de descricao bem comprida"), c(123456)}};
    f.contas.receitas = c(6734);
    f.contas.despesas = c(750);
    f.vlAbertura = c(10000);
    // A negative form is printed with its sign and lowers that section's total: 34.84 - 5.00 =
    // 29.84.
    f.formasPgto = {{QStringLiteral("Dinheiro"), 0, c(3484)}, {QStringLiteral("Cheque"), 1, c(-500)}};
    // The raw amount has four decimals, so 15000 is 1.5 and prints as "1,5", while whole
    // quantities print without decimals. The three types must come out as three groups, each with
    // its own title and subtotal.
    f.faturamento = {{QStringLiteral("AVULSO"), QStringLiteral("Lavagem"), Currency::fromRaw(15000), c(1000)},
                     {QStringLiteral("POS"), QStringLiteral("Rotativo com nome longo demais X"), Currency::fromInt(3), c(2000)},
                     {QStringLiteral("TOLERANCIA"), QStringLiteral("Rotativo"), Currency::fromInt(1), c(0)}};
    f.totalAvulso = c(1000);
    f.totalPos = c(2000);
    // Unlike a product name, a payer's name is cut at 29 characters and not continued on a second
    // line.
    f.pagantes = {{QStringLiteral("Nome de pagante que passa de vinte e nove"), Currency::fromInt(12), c(5000)}};
    // The second note breaks after 47 columns, the width of the dashed line, and continues under
    // its text, indented past the time. The automatic flag leaves no trace on the paper.
    f.anotacoes = {{2, QStringLiteral("Troco ok.."), QDateTime(QDate(2024, 3, 5), QTime(11, 5)), false, {}},
                   {1, QStringLiteral("Sangria de cinquenta reais feita as dez horas ok!!"), QDateTime(QDate(2024, 3, 5), QTime(9, 7)),
                    true, {}}};

    // 47 dashes, one fewer than the 48 columns asked for.
    const QString sep = QStringLiteral("</ce>-----------------------------------------------</lf>");
    const QString esperado =
        QStringLiteral("</zera></lf>") + QStringLiteral("</ce>Estacionamento &lt;Centro></lf>")
        + QStringLiteral("</ce>CNPJ: 12.345.678/0001-90</lf>") + sep
        + QStringLiteral("</ce>FECHAMENTO DE CAIXA (PREVIA)</lf>") + sep
        + QStringLiteral("</ae>   Emissao: 05/03/2024 18:30:15</lf>") + QStringLiteral("</ae>  Operador: caixa1</lf>")
        + QStringLiteral("</ae>  Abertura: 05/03/2024 08:00:00</lf>") + QStringLiteral("</ae>Fechamento: </lf>") + sep
        + QStringLiteral("</ce>REL. FINANCEIRO</lf>") + sep
        + QStringLiteral("</ae>DESC.                              VALOR</lf>") + sep
        + QStringLiteral("</ae>1 - Receita                        R$     67,34</lf>")
        + QStringLiteral("1.1.4 - Uma conta de descricao bem ")
        + QStringLiteral("</ae>comprida                           R$   1234,56</lf>") + sep
        + QStringLiteral("</ad>Fundo de caixa: R$100,00Receita: R$     67,34</lf>")
        + QStringLiteral("</ad>Despesa: R$      7,50</lf>") + QStringLiteral("</ad>----------</lf>")
        + QStringLiteral("</ad>Total: R$     59,84</lf>") + sep + QStringLiteral("</ce>REL. FORMA PGTO</lf>") + sep
        + QStringLiteral("</ae>DESC.                              VALOR</lf>") + sep
        + QStringLiteral("</ae>Dinheiro                           R$     34,84</lf>")
        + QStringLiteral("</ae>Cheque                             R$     -5,00</lf>") + QStringLiteral("</ad>----------</lf>")
        + QStringLiteral("</ad>Total: R$     29,84</lf>") + sep + QStringLiteral("</ce>REL. FATURAMENTO</lf>")
        // AVULSO
        + sep + QStringLiteral("</ce>TIPO: AVULSO\n") + sep + QStringLiteral("</ae>DESC.                         QTDE. VALOR</lf>")
        + sep + QStringLiteral("</ae>Lavagem                       1,5   R$    10,00</lf>") + sep
        + QStringLiteral("</ad>Subtotal: R$     10,00</lf>")
        // POS: a name of 32 characters goes out in a piece of 29 with its own line end
        + sep + QStringLiteral("</ce>TIPO: POS\n") + sep + QStringLiteral("</ae>DESC.                         QTDE. VALOR</lf>") + sep
        + QStringLiteral("Rotativo com nome longo demai</lf>")
        + QStringLiteral("</ae>s X                           3     R$    20,00</lf>") + sep
        + QStringLiteral("</ad>Subtotal: R$     30,00</lf>")
        // TOLERANCIA repeats the running sum
        + sep + QStringLiteral("</ce>TIPO: TOLERANCIA\n") + sep
        + QStringLiteral("</ae>DESC.                         QTDE. VALOR</lf>") + sep
        + QStringLiteral("</ae>Rotativo                      1     R$     0,00</lf>") + sep
        + QStringLiteral("</ad>Subtotal: R$     30,00</lf>")
        + sep + QStringLiteral("</ad>POS: R$     20,00</lf>") + QStringLiteral("</ad>Avulso: R$     10,00</lf>")
        + QStringLiteral("</ad>----------</lf>") + QStringLiteral("</ad>Total: R$     30,00</lf>") + sep
        + QStringLiteral("</ce>PAGANTES</lf>") + sep + QStringLiteral("</ae>DESC.                         QTDE.       VALOR</lf>")
        + sep + QStringLiteral("</ae>Nome de pagante que passa de    12 R$     50,00</lf>") + sep
        + QStringLiteral("</ce>ANOTACOES</lf>") + sep + QStringLiteral("</ae>11:05 - Troco ok..</lf>")
        + QStringLiteral("</ae>09:07 - Sangria de cinquenta reais feita as dez</lf>")
        + QStringLiteral("</ae>         horas ok!!</lf>") + sep + QStringLiteral("</ce>Sistema Quadrivo</lf>")
        + QStringLiteral("</ae> </lf></ae> </lf></ae> </lf></ae> </lf></corte_parcial>");
    // Compared as one string, so a missing blank or tag anywhere in the receipt makes the test
    // fail.
    EXPECT_EQ(textoFechamentoCaixa(cab, f, 48), esperado);

    // Closed: no "(PREVIA)", the closing time shown; no notes: "SEM ANOTACOES".
    cab.fechamento = QStringLiteral("05/03/2024 18:00:00");
    f.anotacoes.clear();
    const QString fechado = textoFechamentoCaixa(cab, f, 48);
    // The line end is included in the text looked for, so a leftover "(PREVIA)" after the title
    // would not match.
    EXPECT_TRUE(fechado.contains(QStringLiteral("</ce>FECHAMENTO DE CAIXA</lf>")));
    EXPECT_TRUE(fechado.contains(QStringLiteral("</ae>Fechamento: 05/03/2024 18:00:00</lf>")));
    EXPECT_TRUE(fechado.contains(QStringLiteral("</ce>ANOTACOES</lf>") + sep + QStringLiteral("SEM ANOTACOES</lf>") + sep));
}

// The closing through the printer layer: the line feed after each "TIPO:" group prints, so the
// dashes below start their own line.
TEST(TextoFechamentoCaixa, ThroughThePrinterByteForByte)
{
    // Reduced to one billing line, with no accounts, forms, payers or notes, which also shows how
    // empty sections print: the heading stays, and two dashed lines meet where the rows would be.
    TCabecalhoFechamento cab;
    cab.empresa.nmEmpresa = QStringLiteral("PARK");
    cab.empresa.nuCnpj = QStringLiteral("1");
    cab.emissao = QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15));
    cab.operador = QStringLiteral("op");
    cab.abertura = QStringLiteral("05/03/2024 08:00:00");
    TFigurasFechamento f;
    f.faturamento = {{QStringLiteral("AVULSO"), QStringLiteral("Lavagem"), Currency::fromInt(1), c(1000)}};
    f.totalAvulso = c(1000);

    qv::escpos::Impressora impressora;
    impressora.setModelo(qv::escpos::Modelo::Epson);
    // The tagged text of the closing goes through the printer's encoder, so this checks that both
    // sides agree on the tags.
    const QByteArray bytes = impressora.codificarTexto(textoFechamentoCaixa(cab, f, 48));

    // Byte values stand in brackets and are expanded by hexBytes. In ESC/POS, ESC a with 0, 1 or 2
    // aligns left, centre or right, which is what the tags ae, ce and ad become.
    const std::string ce = "[1b]a[01]", ae = "[1b]a[00]", ad = "[1b]a[02]", lf = "[0a]";
    const std::string sep = ce + std::string(47, '-') + lf;
    // Starts with ESC @, which resets the printer, and ends with GS V 1, a partial cut. The title
    // of the group ends in the same line feed byte as the other lines, although the text gives it
    // as a plain newline and not as a tag.
    const std::string esperado =
        "[1b]@[1b]t[10]" + lf + ce + "PARK" + lf + ce + "CNPJ: 1" + lf + sep + ce + "FECHAMENTO DE CAIXA (PREVIA)" + lf + sep
        + ae + "   Emissao: 05/03/2024 18:30:15" + lf + ae + "  Operador: op" + lf + ae + "  Abertura: 05/03/2024 08:00:00" + lf
        + ae + "Fechamento: " + lf + sep + ce + "REL. FINANCEIRO" + lf + sep + ae + "DESC.                              VALOR" + lf
        + sep + sep + ad + "Fundo de caixa: R$ 0,00Receita: R$      0,00" + lf + ad + "Despesa: R$      0,00" + lf + ad + "----------"
        + lf + ad + "Total: R$      0,00" + lf
        + sep + ce + "REL. FORMA PGTO" + lf + sep + ae + "DESC.                              VALOR" + lf + sep + ad + "----------" + lf
        + ad + "Total: R$      0,00" + lf
        + sep + ce + "REL. FATURAMENTO" + lf
        + sep + ce + "TIPO: AVULSO" + lf
        + sep + ae + "DESC.                         QTDE. VALOR" + lf + sep
        + ae + "Lavagem                       1     R$    10,00" + lf + sep + ad + "Subtotal: R$     10,00" + lf
        + sep + ad + "POS: R$      0,00" + lf + ad + "Avulso: R$     10,00" + lf + ad + "----------" + lf + ad + "Total: R$     10,00" + lf
        + sep + ce + "PAGANTES" + lf + sep + ae + "DESC.                         QTDE.       VALOR" + lf + sep
        + sep + ce + "ANOTACOES" + lf + sep + "SEM ANOTACOES" + lf
        + sep + ce + "Sistema Quadrivo" + lf + ae + " " + lf + ae + " " + lf + ae + " " + lf + ae + " " + lf + "[1d]V[01]";
    // Both sides are turned into std::string so that a mismatch is printed readably by the test
    // framework.
    EXPECT_EQ(bytes.toStdString(), qv::test::hexBytes(esperado).toStdString());

    // As plain text every line is at most 48 columns and the group's title is a line of its own.
    impressora.setModelo(qv::escpos::Modelo::Texto);
    // The same text again for the plain model, which has no alignment commands: centring must now
    // be done with blanks, and these count towards the width.
    const QList<QByteArray> linhas = impressora.codificarTexto(textoFechamentoCaixa(cab, f, 48)).split('\n');
    // Lines end in carriage return and line feed. The split removes the second, and the first is
    // taken off before measuring, since it fills no column.
    for (const QByteArray& linha : linhas) EXPECT_LE(linha.chopped(linha.endsWith('\r') ? 1 : 0).size(), 48) << linha.constData();
    // The title has 12 characters, so centring it in 48 columns puts (48 - 12) / 2 = 18 blanks in
    // front.
    EXPECT_TRUE(linhas.contains(QByteArray(18, ' ') + "TIPO: AVULSO\r")) << "the type line stands alone";
}

}  // namespace
