// Billing by day against the query it replaced, kept here as it stood, over a mixed seed:
// both must give the same rows for every period and filter.

#include "services/un_RelatoriosAdm.h"
#include "services/un_TransacaoLeitura.h"
#include "tests/services/billing_fixture.h"

#include <set>

namespace {

namespace rel = qv::relatorios;
using qv::Currency;

// The former text: four parts, each grouped by day and product name.
QString consultaAnterior(const rel::TFiltroFaturamentoDia& f)
{
    // Builds the billed-items half of the union. It is called twice, for billings without and with
    // a parking movement; the "not" put before the exists makes the two sets disjoint, so no item
    // is summed in both. Only the second call has agreement amounts to add; the first selects a
    // plain 0 in that column.
    const auto itens = [&](bool comEstacionamento) {
        // The operator condition goes inside the exists over the entries instead of a join. A
        // billing paid by two entries at the same operator's register therefore still gives each
        // item once, and a billing paid at two operators' registers counts in full for either of
        // them.
        const QString operador = f.operador
            ? QStringLiteral(" and exists (select 1 from FIN_CAIXAOPERADOR co where co.ID = m.FIN_CAIXAOPERADOR_ID "
                             "and co.SEG_USUARIO_ID = :OPERADOR)")
            : QString();
        // Restricts the items that are summed, not the billings: another product on the same
        // billing drops out of the quantity and the casual amount.
        const QString produto = f.produto ? QStringLiteral(" and i.FAT_PRODUTO_ID = :PRODUTO") : QString();
        // Repeats the product filter under the alias of the inner query. Without it the lowest
        // item number could belong to a product that the outer filter has removed, and no
        // remaining row would carry the agreement amount.
        const QString produtoPrimeiro = f.produto ? QStringLiteral(" and i2.FAT_PRODUTO_ID = :PRODUTO") : QString();
        // The agreement amount belongs to the billing, not to an item, so only the item with the
        // lowest number carries it. With three items and movements of 4.75 and 2.5 the sum is
        // 7.25, not three times that. The amount lands on that item's product name, and coalesce
        // turns a billing whose amounts are all null into 0. Adding 0 leaves the number unchanged
        // but makes it an expression, which Firebird does not read from an index on the column.
        const QString cp = comEstacionamento
            ? QStringLiteral("sum(case when i.ID = (select min(i2.ID + 0) from FAT_MOVTO_ITEM i2 where i2.FAT_MOVTO_ID = fm.ID")
                  + produtoPrimeiro
                  + QStringLiteral(") then (select coalesce(sum(v.VL_CP), 0) from VORAN_MOVTO v where v.FAT_MOVTO_ID = fm.ID) "
                                   "else 0 end)")
            : QStringLiteral("0");
        // The four-argument arg fills %1 to %4 in one pass, so inserted text is not searched for
        // markers again. The period is half open: :FIM is the first instant left out. Grouping
        // uses the product's name and not its key, which merges two products that share a name on
        // the same day.
        return QStringLiteral("select cast(fm.DH_MOVTO as date) as DT_FATURAMENTO, p.NM_PRODUTO, "
                              "cast(sum(i.QT_ITEM) as numeric(18,4)) as QT, cast(%1 as numeric(18,4)) as CP, "
                              "cast(sum(i.QT_ITEM * i.VL_ITEM) as numeric(18,4)) as AV "
                              "from FAT_MOVTO fm join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = fm.ID "
                              "join FAT_PRODUTO p on p.ID = i.FAT_PRODUTO_ID "
                              "where fm.DH_MOVTO >= :INICIO and fm.DH_MOVTO < :FIM%2 "
                              "and exists (select 1 from FAT_MOVTO_FIN mf where mf.FAT_MOVTO_ID = fm.ID and exists ("
                              "select 1 from FIN_MOVTO m where m.ID = mf.FIN_MOVTO_ID and m.FIN_CAIXAOPERADOR_ID is not null%3)) "
                              "and %4 exists (select 1 from VORAN_MOVTO v where v.FAT_MOVTO_ID = fm.ID) "
                              "group by 1, 2")
            .arg(cp, produto, operador, comEstacionamento ? QString() : QStringLiteral("not"));
    };
    // Builds the post-paid half, one row per receivable, in two exclusive cases: a stay with a
    // contract and no register, or a stay without contract whose register exists. A stay with
    // both, or with neither, falls in no part of the query.
    const auto estadias = [&](bool deContrato) {
        // In the contract case the stay has no register, so the co columns are null and this
        // comparison is never true. Filtering by operator thus removes contract stays altogether
        // and leaves only those tied to a register.
        const QString operador = f.operador ? QStringLiteral(" and co.SEG_USUARIO_ID = :OPERADOR") : QString();
        const QString produto = f.produto ? QStringLiteral(" and p.ID = :PRODUTO") : QString();
        // The contract case tests the stay's own column, while the other tests the joined
        // register, so a stay pointing at a register that does not exist is left out as well.
        const QString contrato = deContrato
            ? QStringLiteral(" and v.FAT_CONTRATO_ID is not null and v.FIN_CAIXAOPERADOR_ID is null")
            : QStringLiteral(" and v.FAT_CONTRATO_ID is null and co.ID is not null");
        // The day is the receivable's, not the stay's. The joins are left joins, but the
        // conditions on v.HANDLE25 and p.ID drop receivables without a movement or a product.
        // Stays already on a billing are excluded because the items half counts their amount, and
        // VL_CP > 0 rejects null and zero as well as negative amounts.
        return QStringLiteral("select cast(r.DH_LANC as date) as DT_FATURAMENTO, p.NM_PRODUTO, "
                              "cast(count(*) as numeric(18,4)) as QT, cast(sum(v.VL_CP) as numeric(18,4)) as CP, "
                              "cast(0 as numeric(18,4)) as AV "
                              "from VORAN_CONVENIORECEBER r "
                              "left join VORAN_MOVTO v on v.HANDLE25 = r.FK_MOVTO "
                              "left join VORAN_TABELAPRECO t on t.HANDLE25 = v.FK_CATEGORIA "
                              "left join FAT_PRODUTO p on p.ID = t.FAT_PRODUTO_ID "
                              "left join FIN_CAIXAOPERADOR co on co.ID = v.FIN_CAIXAOPERADOR_ID "
                              "where r.DH_LANC >= :INICIO and r.DH_LANC < :FIM and v.HANDLE25 is not null "
                              "and p.ID is not null and v.FAT_MOVTO_ID is null and v.VL_CP > 0")
            + contrato + operador + produto + QStringLiteral(" group by 1, 2");
    };
    // The parts are joined with union all because a plain union would discard a row that happens
    // to equal one of another part. One day and name can come from several parts, hence the second
    // grouping here. The order by date and name matters: the test compares row by row.
    return QStringLiteral("select x.DT_FATURAMENTO, x.NM_PRODUTO, sum(x.QT) as VL_QTDE, sum(x.CP) as VL_CP, "
                          "sum(x.AV) as VL_AVULSO, sum(x.CP) + sum(x.AV) as VL_TOTAL from (")
        + itens(false) + QStringLiteral(" union all ") + itens(true) + QStringLiteral(" union all ") + estadias(false)
        + QStringLiteral(" union all ") + estadias(true)
        + QStringLiteral(") x group by x.DT_FATURAMENTO, x.NM_PRODUTO order by 1, 2");
}

// The seed runs from 25/02/2026 for twelve days, across the month's end. Each billing, stay
// and receivable takes its kind from independent remainders of its number, so that every
// combination the query tells apart turns up: billings with no, one or three items of three
// products (two of them with the same name), paid by no entry or by entries at Ana's open
// register, at Bia's closed one or at Caio's, in any situation of entry and billing, with no
// parking movement or one or two with agreement parts null, zero, positive or negative;
// post-paid stays with or without contract, register or billing, on the price tables of the
// three products, receivables of movements that do not exist.
class FaturamentoDiaConsultaTest : public qv::test::BillingTest {
protected:
    // Passed to the seed as its number of cases. The day offset is mod(i * 7, 12), and 7 shares no
    // factor with 12, so any twelve consecutive numbers visit all twelve days; 240 cases go round
    // twenty times.
    static constexpr int kCasos = 240;
    // February 2026 has 28 days, so offset 3 is its last day, offset 4 is 1 March and offset 11,
    // the last of the seed, is 8 March.
    const QDate inicio{2026, 2, 25};

    // The rows are created in the order the seed needs their keys: users, registers, products,
    // contract and price tables come first, then one block generates the cases with those keys as
    // parameters.
    void SetUp() override
    {
        ana = novoUsuario(QStringLiteral("ana"));
        bia = novoUsuario(QStringLiteral("bia"));
        const std::int64_t geral = novoCaixaGeral(QDateTime(inicio.addDays(-1), QTime(8, 0)), ana);
        const std::int64_t caixaAna = novoCaixaOperador(geral, ana);
        const std::int64_t caixaBia = novoCaixaOperador(geral, bia);
        // Caio's user key is not kept because no filter asks for him: his entries must count
        // without an operator filter and disappear under Ana's or Bia's.
        const std::int64_t caixaCaio = novoCaixaOperador(geral, novoUsuario(QStringLiteral("caio")));
        // Marks Bia's register with situation 2. The former query never looks at a register's
        // situation, so her billings still have to appear, with or without the filter on her.
        executar(QStringLiteral("update FIN_CAIXAOPERADOR set GEN_SITUACAO_ID = 2 where ID = :ID"),
                 {{QStringLiteral("ID"), caixaBia}});
        // The positions matter. The filters refer to products by index, and the first and third
        // share a name: without a filter they merge into one row, while a filter on either key
        // must separate them.
        produtos = {novoProduto(QStringLiteral("Estacionamento")), novoProduto(QStringLiteral("Lavagem")),
                    novoProduto(QStringLiteral("Estacionamento"))};
        const std::int64_t contrato =
            novoContratoComCredenciado(produtos[0], 1, inicio.addDays(-30), 5, Currency::fromInt(150), 0);
        // The block writes these three handles literally as the stays' price table. Each leads to
        // one product; a stay whose table had no row here would find no product and drop out of
        // the post-paid parts.
        for (const auto& [tabela, produto] : {std::pair{"TABA", qv::fb::Value(produtos[0])},
                                              std::pair{"TABB", qv::fb::Value(produtos[1])},
                                              std::pair{"TABC", qv::fb::Value(produtos[2])}})
            executar(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, "
                                    "NU_CONVENIO, FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) "
                                    "values (:H, :H, 0, 0, 0, :P, 1, 1)"),
                     {{QStringLiteral("H"), QString::fromLatin1(tabela)}, {QStringLiteral("P"), produto}});

        // Case 2 as an example: mod(14, 12) and 74 minutes give 27/02 at 01:14. It gets a billing
        // with three items, the first 2 units at 3.75 of P1, and two entries, at Ana's and Caio's
        // registers. Its two stays have agreement amounts 0 and -1.5; the first is on the billing,
        // the second on none. Resetting f on each turn keeps a case without billing from linking
        // its stays to the previous one. The i / 12 term shifts the entry count, so it does not
        // stay in step with the contract, which also follows mod 3.
        executar(QStringLiteral(
                     "execute block (N integer = :N, INICIO timestamp = :INICIO, CXA bigint = :CXA, CXB bigint = :CXB, CXC bigint = :CXC, "
                     "P1 bigint = :P1, P2 bigint = :P2, P3 bigint = :P3, CONTRATO bigint = :CONTRATO) as "
                     "declare i integer = 0; declare k integer; declare d timestamp; declare f bigint; "
                     "declare e bigint; declare cx bigint; declare h varchar(25); "
                     "begin while (i < N) do begin "
                     "  i = i + 1; "
                     // Midnight of the first day, then minutes scattered over twelve days.
                     "  d = iif(i = 1, INICIO, dateadd(mod(i * 37, 1440) minute to dateadd(mod(i * 7, 12) day to INICIO))); "
                     "  f = null; "
                     "  if (mod(i, 5) <> 4) then begin "
                     "    f = gen_id(GEN_FAT_MOVTO_ID, 1); "
                     "    insert into FAT_MOVTO (ID, FAT_CONTRATO_ID, DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID) "
                     "      values (:f, iif(mod(:i, 3) = 0, :CONTRATO, null), :d, 1 + mod(:i, 3), 1 + mod(:i, 2)); "
                     "    k = 0; "
                     "    while (k < decode(mod(i, 7), 0, 0, 1, 3, 2, 3, 1)) do begin "
                     "      k = k + 1; "
                     "      insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID) "
                     "        values (gen_id(GEN_FAT_MOVTO_ITEM_ID, 1), :f, decode(mod(:i + :k, 3), 0, :P1, 1, :P2, :P3), "
                     "        1.25 * (1 + mod(:i * :k, 9)), 1 + mod(:i + :k, 2), 1); "
                     "    end "
                     "    k = 0; "
                     "    while (k < mod(i + i / 12, 3)) do begin "
                     "      k = k + 1; "
                     "      cx = decode(mod(i + k, 4), 0, :CXC, 1, :CXA, 2, :CXB, :CXA); "
                     "      e = gen_id(GEN_FIN_MOVTO_ID, 1); "
                     "      insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, TP_LANCAMENTO, "
                     "        FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) values (:e, :cx, 10, dateadd(:k hour to :d), 'x', "
                     "        1 + mod(:i, 2), 0, 101 + mod(:i + :k, 3), 1 + mod(:k, 2)); "
                     "      insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) "
                     "        values (gen_id(GEN_FAT_MOVTO_FIN_ID, 1), :f, :e, 1); "
                     "    end "
                     "  end "
                     "  k = 0; "
                     "  while (k < decode(mod(i, 11), 0, 0, 1, 2, 2, 2, 1)) do begin "
                     "    k = k + 1; "
                     "    h = 'M' || lpad(:i, 6, '0') || '-' || :k; "
                     "    insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FL_STATUS, "
                     "      FK_EMPRESA, FK_CATEGORIA, VL_TOTAL, VL_CP, FAT_MOVTO_ID, FIN_CAIXAOPERADOR_ID, FAT_CONTRATO_ID) "
                     "      values (:h, gen_id(GEN_VORAN_MOVTO_ID, 1), 'ABC1234', dateadd(-2 hour to :d), "
                     "      iif(mod(:i, 13) = 0, null, :d), 'i000000000000000000000004', 0, 'i000000000000000000000001', "
                     "      decode(mod(:i + :k, 3), 0, 'TABA', 1, 'TABB', 'TABC'), 9, "
                     "      decode(mod(:i * 3 + :k, 6), 0, null, 1, 0, 2, -1.5, 3, 4.75, 4, 3, 2.5), "
                     "      iif(mod(:i + :k, 4) = 0, null, :f), decode(mod(:i + :k, 5), 0, null, 1, :CXB, 2, null, :CXA), "
                     "      iif(mod(:i * :k, 3) = 1, :CONTRATO, null)); "
                     "    if (mod(i + k, 3) <> 2) then "
                     "      insert into VORAN_CONVENIORECEBER (HANDLE25, ID, FK_MOVTO, VL_RECEBER, DH_LANC, FK_SITUACAO, FL_STATUS) "
                     "        values ('R' || :h, gen_id(GEN_VORAN_CONVRECEBER_ID, 1), "
                     "        iif(mod(:i, 17) = 0, 'NAOEXISTE' || :i, :h), 1, "
                     "        dateadd(mod(:i * 11 + :k, 1440) minute to dateadd(mod(:i + :k, 12) day to :INICIO)), "
                     "        'x', mod(:i, 2)); "
                     "  end "
                     "end end"),
                 {{QStringLiteral("N"), kCasos},
                  {QStringLiteral("INICIO"), inicio.startOfDay()},
                  {QStringLiteral("CXA"), caixaAna},
                  {QStringLiteral("CXB"), caixaBia},
                  {QStringLiteral("CXC"), caixaCaio},
                  {QStringLiteral("P1"), produtos[0]},
                  {QStringLiteral("P2"), produtos[1]},
                  {QStringLiteral("P3"), produtos[2]},
                  {QStringLiteral("CONTRATO"), contrato}});
    }

    // Runs the former text and maps its rows to the type the current report returns, so the two
    // lists can be compared field by field.
    std::vector<rel::TLinhaFaturamentoDia> anterior(const rel::TFiltroFaturamentoDia& f)
    {
        // The filter's last day is inclusive, so the bound is midnight of the day after. For 28/02
        // alone the query gets 28/02 00:00 and 01/03 00:00, and a billing at 23:59 still counts.
        Params params{{QStringLiteral("INICIO"), f.periodo.inicio.startOfDay()},
                      {QStringLiteral("FIM"), f.periodo.fim.addDays(1).startOfDay()}};
        // A parameter is bound only when its filter is set, since the text names :OPERADOR and
        // :PRODUTO only in that case.
        if (f.operador) params.emplace_back(QStringLiteral("OPERADOR"), *f.operador);
        if (f.produto) params.emplace_back(QStringLiteral("PRODUTO"), *f.produto);
        std::vector<rel::TLinhaFaturamentoDia> out;
        // Read by position, so this depends on the column order of the outer select: day, name,
        // quantity, agreement, casual, total.
        for (const auto& r : linhas(consultaAnterior(f), params))
            out.push_back({r[0].asDate(), r[1].asString(), r[2].asCurrency(), r[3].asCurrency(), r[4].asCurrency(),
                           r[5].asCurrency()});
        return out;
    }

    std::int64_t ana = 0;
    std::int64_t bia = 0;
    std::vector<std::int64_t> produtos;
};

// Crosses five periods with seven filters, 35 comparisons on one seed. The former query supplies
// the expected rows, so no figure is written by hand.
TEST_F(FaturamentoDiaConsultaTest, SameRowsAsTheFormerQueryForEveryPeriodAndFilter)
{
    // Both ends of a period are whole days and inclusive. Case 1 of the seed falls exactly on
    // midnight of the first day and tests the lower bound; the last period starts the day after
    // the seed ends, so both sides must be empty.
    const struct {
        const char* nome;
        rel::TPeriodo periodo;
    } periodos[] = {
        {"the whole seed", {inicio, inicio.addDays(11)}},
        {"the last day of February alone", {QDate(2026, 2, 28), QDate(2026, 2, 28)}},
        {"across the month's end", {QDate(2026, 2, 27), QDate(2026, 3, 2)}},
        {"the first day of the seed, from its midnight", {inicio, inicio}},
        {"after the seed", {inicio.addDays(12), inicio.addDays(20)}},
    };
    // The product is an index into produtos, not a key. The user keys can be read here because
    // SetUp has run before the test body.
    const struct {
        const char* nome;
        std::optional<std::int64_t> operador;
        std::optional<std::size_t> produto;
    } filtros[] = {
        {"no filter", std::nullopt, std::nullopt},
        {"Ana", ana, std::nullopt},
        {"Bia, whose register is closed", bia, std::nullopt},
        {"first product", std::nullopt, 0},
        {"second product", std::nullopt, 1},
        {"the other product of the same name", std::nullopt, 2},
        {"Ana and the second product", ana, 1},
    };
    // Two empty lists are equal, so these collect proof that rows were really compared: the days
    // seen and whether an agreement amount other than zero turned up.
    std::set<QDate> dias;
    bool comConvenio = false;
    for (const auto& p : periodos) {
        for (const auto& f : filtros) {
            SCOPED_TRACE(std::string(p.nome) + ", " + f.nome);
            rel::TFiltroFaturamentoDia filtro{p.periodo, f.operador, std::nullopt};
            if (f.produto) filtro.produto = produtos[*f.produto];
            const auto esperadas = anterior(filtro);
            const auto obtidas = rel::faturamentoPorDia(helper, filtro);
            // An assertion and not an expectation, because the loop indexes both lists by the same
            // position.
            ASSERT_EQ(obtidas.size(), esperadas.size());
            for (std::size_t i = 0; i < obtidas.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(obtidas[i].dtFaturamento, esperadas[i].dtFaturamento);
                EXPECT_EQ(obtidas[i].nmProduto, esperadas[i].nmProduto);
                EXPECT_EQ(obtidas[i].vlQtde, esperadas[i].vlQtde);
                EXPECT_EQ(obtidas[i].vlCp, esperadas[i].vlCp);
                EXPECT_EQ(obtidas[i].vlAvulso, esperadas[i].vlAvulso);
                EXPECT_EQ(obtidas[i].vlTotal, esperadas[i].vlTotal);
                dias.insert(esperadas[i].dtFaturamento);
                comConvenio = comConvenio || esperadas[i].vlCp != Currency();
            }
        }
    }
    // The seed reaches both months and gives agreement parts, so the comparison is not empty.
    EXPECT_EQ(dias.count(QDate(2026, 2, 28)), 1u);
    EXPECT_EQ(dias.count(QDate(2026, 3, 1)), 1u);
    // Without an agreement amount in the seed, the rule that attaches it to a single item would go
    // unchecked while the rows still matched.
    EXPECT_TRUE(comConvenio);
}

}  // namespace
