/*
 * Runs the access, billing and spreadsheet reports against a small hand-made garage database and
 * compares rows, totals and file cells with figures worked out by hand. The fixture's constructor
 * inserts registers, cash entries, billing movements and stays; a test may add more before it
 * calls a report. The report classes read through the shared helper, and the exporters write a
 * file that is then parsed back cell by cell. Since the tests of the fixture share this data,
 * changing one seeded amount, date or link moves the expected values in several of them.
 */
#include "services/un_RelAcessoPeriodo.h"
#include "services/un_RelExportacaoXLS.h"
#include "services/un_RelFaturamento.h"
#include "services/un_TextoFechamentoCaixa.h"
#include "tests/services/billing_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <map>

namespace {

using qv::Currency;

// Amounts are given in whole cents, so expected values are exact: c(735) is 7.35, with no rounding
// through a double.
Currency c(std::int64_t centavos) { return Currency::fromCents(centavos); }
// The text must match the pattern to the second. Qt returns an invalid QDateTime for anything else
// and nothing here checks for it.
QDateTime dh(const char* texto) { return QDateTime::fromString(QString::fromLatin1(texto), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

const QDate kDia(2026, 3, 5);

// The statement's billing lines as "type|name|quantity|total".
template <class Linhas>
QStringList linhasFaturamento(const Linhas& linhas)
{
    // Rows stay in the order the report returned them, so comparing the resulting list checks the
    // sorting as well as the figures.
    QStringList out;
    for (const auto& l : linhas)
        out << l.tipo + QLatin1Char('|') + l.deTabelaPreco + QLatin1Char('|') + formatarQuantidade(l.vlQtde) + QLatin1Char('|')
                   + QString::fromStdString(l.vlTotal.toString());
    return out;
}

// The cells of a BIFF2 sheet: labels as text, numbers as "n:<value>".
std::map<std::pair<int, int>, QString> celulas(const QString& arquivo)
{
    // QFile is closed by its destructor. If opening fails the expectation is recorded but the
    // function goes on, and the caller gets an empty map.
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    std::map<std::pair<int, int>, QString> out;
    // Multi-byte fields are little-endian in the file, so they are decoded explicitly instead of
    // being cast to the machine's own byte order.
    const auto word = [&b](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    // Each record is a four-byte header, id then payload length, followed by the payload. The loop
    // needs a whole header to be left, so one to three trailing bytes end it.
    for (int at = 0; at + 4 <= b.size();) {
        const quint16 id = word(at);
        const quint16 len = word(at + 2);
        const int d = at + 4;
        // The cell payloads read here share a layout: row at offset 0, column at 2, attributes up
        // to 6, and the content from 7. A label has a one-byte length at 7 and its text from 8;
        // the unsigned cast keeps lengths above 127 from turning negative.
        if (id == 0x0004) {
            out[{word(d), word(d + 2)}] = QString::fromLatin1(b.mid(d + 8, static_cast<quint8>(b[d + 7])));
        } else if (id == 0x0003) {
            // QString::number keeps six significant digits by default, so a stored 11.35 reads
            // back as "n:11.35" without the tail of its binary form. Differences beyond the sixth
            // digit do not show.
            out[{word(d), word(d + 2)}] = QStringLiteral("n:") + QString::number(qFromLittleEndian<double>(b.constData() + d + 7));
        } else if (id == 0x0002) {
            out[{word(d), word(d + 2)}] = QStringLiteral("n:") + QString::number(word(d + 7));
        }
        // Moving on by the declared length also steps over records of other kinds, which leave no
        // entry in the map.
        at = d + len;
    }
    return out;
}

// Two operators with a register each on 05/03/2026 and one more the next day; billed and
// unbilled casual stays, contract stays, a tolerance stay, and billing in March and April.
class RelatoriosTest : public qv::test::BillingTest {
protected:
    // GoogleTest builds a new fixture object for each test, so this seeding runs before every
    // TEST_F body. Parents come first: the general register before the operator registers, cash
    // entries before the billing linked to them, and the price table before the stays.
    RelatoriosTest()
    {
        op1 = novoUsuario(QStringLiteral("op.um"));
        op2 = novoUsuario(QStringLiteral("op.dois"));
        const std::int64_t geral = novoCaixaGeral(dh("2026-03-05 07:00:00"), op1);
        c1 = caixaOperador(geral, op1, "2026-03-05 08:00:00", 5000);
        c2 = caixaOperador(geral, op2, "2026-03-05 08:30:00", 3000);
        c3 = caixaOperador(geral, op1, "2026-03-06 08:00:00", 9900);

        // These entries give the period's cash figures: 30.00 + 20.00 at c1 and 15.00 at c2 make
        // receipts of 65.00, and the type 2 entry of 7.00 is the expense. The two 99.00 amounts at
        // c3 and the pending 1.00 must stay out, and would change the totals visibly if a filter
        // let them in.
        const std::int64_t e1 = entrada(c1, 1, 102, {{6, 3000}, {3, 2000}});
        const std::int64_t e2 = entrada(c2, 1, 102, {{6, 1500}});
        entrada(c2, 2, 102, {{13, 700}});
        entrada(c3, 1, 102, {{6, 9900}});  // register opened outside the period
        entrada(c1, 1, 101, {{6, 100}});   // pending

        executar(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) values (91, 'AVULSO HORA', 1, 6)"));
        executar(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) values (92, 'MENSAL', 1, 3)"));
        executar(QStringLiteral("insert into ENTIDADE (ID, HANDLE25, NM_ENTIDADE, FK_TIPOPESSOA) "
                                "values (7, '1000000000000000000000007', 'JOAO CREDENCIADO', 'I000000000000000000000001')"));
        executar(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, VL_CONTRATO, "
                                "FAT_PRODUTO_ID, GEN_SITUACAO_ID) values (9, 7, '2026-01-01', '2026-01-01 08:00', 5, 150, 92, 1)"));
        // Movement 500 has two items so that a stay can yield two rows, and the second has
        // quantity 2 so that unit value (2.50) and line value (5.00) differ. Movement 600 has
        // status 101 instead of 4: its 4.00 enters the loose total but not the lines by product.
        faturamento(500, "2026-03-05 12:00:00", 4, {}, e1, {{501, 91, "1", "10"}, {502, 92, "2", "2.5"}});
        faturamento(600, "2026-03-05 13:00:00", 101, {}, e2, {{601, 91, "1", "4"}});
        // This movement belongs to contract 9 and is dated April, yet it is linked to e2, an entry
        // at a register opened on 05/03. Its 150.00 must appear in April and not in the day's
        // totals.
        faturamento(700, "2026-04-02 10:00:00", 4, 9, e2, {{701, 92, "1", "150"}});

        // The handle is kept in the member because patio() writes it as the category of each stay,
        // which is how a stay reaches product 91.
        tabela = helper.getGenerator(QStringLiteral("VORAN_TABELAPRECO"));
        executar(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, NU_CONVENIO, "
                                "FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) values (:H, 'ROTATIVO', 0, 0, 0, 91, 1, 1)"),
                 {{QStringLiteral("H"), tabela}});
        // The stays sit on the period's edges: AAA0001 leaves in the last second of 05/03, AAA0006
        // exactly at midnight of 06/03. CCC0003 leaves on 05/03 but its receivable is dated 03/04,
        // which separates filters by exit from filters by billing date. AAA0004 and CCC0005 have
        // no receivable and no billing movement.
        patio({"AAA0001", "2026-03-05 08:00:00", "2026-03-05 23:59:59", c1, {}, 500, "3", "2026-03-05 23:59:59", false});
        patio({"AAA0002", "2026-03-05 09:00:00", "2026-03-05 10:30:30", c1, {}, {}, "7.35", "2026-03-05 10:30:30", false});
        patio({"CCC0003", "2026-03-05 11:00:00", "2026-03-05 12:00:00", {}, 9, {}, "4.1", "2026-04-03 09:00:00", false});
        patio({"AAA0004", "2026-03-05 13:55:00", "2026-03-05 14:00:00", c2, {}, {}, nullptr, nullptr, true});
        patio({"CCC0005", "2026-03-05 14:00:00", "2026-03-05 15:00:00", {}, 9, {}, nullptr, nullptr, false});
        patio({"AAA0006", "2026-03-05 22:00:00", "2026-03-06 00:00:00", c1, {}, {}, "1", "2026-03-06 00:00:00", false});
    }

    std::int64_t caixaOperador(std::int64_t geral, std::int64_t usuario, const char* abertura, std::int64_t fundo)
    {
        const std::int64_t id = novoCaixaOperador(geral, usuario);
        // The opening date and amount are overwritten after creation because the period's
        // registers are chosen by DH_ABERTURA and the cash fund is the sum of their VL_ABERTURA.
        executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_ABERTURA = :A, VL_ABERTURA = :V where ID = :ID"),
                 {{QStringLiteral("A"), dh(abertura)}, {QStringLiteral("V"), c(fundo)}, {QStringLiteral("ID"), id}});
        return id;
    }

    std::int64_t entrada(std::int64_t caixa, int tipo, int sitLanc, std::vector<std::pair<std::int64_t, std::int64_t>> rateios)
    {
        // The id is drawn before the insert because the apportionment rows, and the billing that
        // the caller links later, need it.
        const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_FIN_MOVTO_ID, 1) from RDB$DATABASE")).asInt64();
        // VL_MOVTO is 0 and DH_MOVTO is the current time on purpose of the checks: the expected
        // receipts come from the apportionments, and the period from the register's opening, so a
        // report using either column would miss them.
        executar(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, TP_LANCAMENTO, "
                                "FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) values (:ID, :C, 0, current_timestamp, 't', :T, 0, :S, 1)"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("C"), caixa}, {QStringLiteral("T"), tipo}, {QStringLiteral("S"), sitLanc}});
        for (const auto& [conta, centavos] : rateios) {
            executar(QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
                                    "values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :M, :C, :V, 1)"),
                     {{QStringLiteral("M"), id}, {QStringLiteral("C"), conta}, {QStringLiteral("V"), c(centavos)}});
        }
        return id;
    }

    // Quantity and unit value are decimal text because faturamento() places them in the SQL as
    // literals.
    struct Item {
        int id;
        int produto;
        const char* qt;
        const char* vl;
    };
    void faturamento(int id, const char* data, int sitFat, std::optional<int> contrato, std::int64_t entradaFin,
                     const std::vector<Item>& itens)
    {
        // Without a contract the movement also gets no person. With one it gets person 7, the
        // holder of contract 9, so another contract would need this changed too.
        executar(QStringLiteral("insert into FAT_MOVTO (ID, FAT_CONTRATO_ID, PES_PESSOA_ID, DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID) "
                                "values (:ID, :C, :P, :D, :S, 1)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("C"), contrato ? qv::fb::Value(*contrato) : qv::fb::Value()},
                  {QStringLiteral("P"), contrato ? qv::fb::Value(7) : qv::fb::Value()},
                  {QStringLiteral("D"), dh(data)},
                  {QStringLiteral("S"), sitFat}});
        for (const Item& i : itens) {
            // The struct holds quantity before value, while the columns take VL_ITEM before
            // QT_ITEM, hence the swapped arguments to arg(). An empty item list inserts nothing
            // here and leaves a movement without items.
            executar(QStringLiteral("insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID) "
                                    "values (:ID, :F, :P, %1, %2, 1)").arg(QLatin1String(i.vl), QLatin1String(i.qt)),
                     {{QStringLiteral("ID"), i.id}, {QStringLiteral("F"), id}, {QStringLiteral("P"), i.produto}});
        }
        // This row ties the billing to a cash entry, and through it to a register and its
        // operator. Its id is the movement's plus 50, so movement ids must differ for the link ids
        // to be distinct.
        executar(QStringLiteral("insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) values (:ID, :F, :M, 1)"),
                 {{QStringLiteral("ID"), id + 50}, {QStringLiteral("F"), id}, {QStringLiteral("M"), entradaFin}});
    }

    // A stay has a register when casual or a contract when not, in the data used here; fatMovto
    // ties it to a billing movement as well. A null vlReceber means no receivable, and dhLanc is
    // then not read.
    struct Patio {
        const char* placa;
        const char* entrada;
        const char* saida;
        std::optional<std::int64_t> caixa;
        std::optional<int> contrato;
        std::optional<int> fatMovto;
        const char* vlReceber;  // the receivable and VL_CP; none without
        const char* dhLanc;
        bool tolerancia;
    };
    void patio(const Patio& p)
    {
        // The handle is generated first because the receivable inserted below must point to the
        // same stay.
        const QString handle = helper.getGenerator(QStringLiteral("VORAN_MOVTO"));
        const auto opcional = [](const auto& v) { return v ? qv::fb::Value(*v) : qv::fb::Value(); };
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FK_EMPRESA, "
                                "FL_STATUS, FIN_CAIXAOPERADOR_ID, FAT_CONTRATO_ID, FAT_MOVTO_ID, FK_CATEGORIA, "
                                "VL_CP, FL_TOLERANCIA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), :PLACA, :E, :S, 'i000000000000000000000004', "
                                "'i000000000000000000000001', 0, :CAIXA, :CONTRATO, :FAT, :CAT, "
                                "%1, :TOL)").arg(p.vlReceber ? QLatin1String(p.vlReceber) : QLatin1String("null")),
                 {{QStringLiteral("H"), handle},
                  {QStringLiteral("PLACA"), QString::fromLatin1(p.placa)},
                  {QStringLiteral("E"), dh(p.entrada)},
                  {QStringLiteral("S"), dh(p.saida)},
                  {QStringLiteral("CAIXA"), opcional(p.caixa)},
                  {QStringLiteral("CONTRATO"), opcional(p.contrato)},
                  {QStringLiteral("FAT"), opcional(p.fatMovto)},
                  {QStringLiteral("CAT"), tabela},
                  {QStringLiteral("TOL"), p.tolerancia ? 1 : 0}});
        // Leaving here keeps dhLanc from being parsed, so callers may pass nullptr for it together
        // with a null vlReceber.
        if (!p.vlReceber) return;
        executar(QStringLiteral("insert into VORAN_CONVENIORECEBER (HANDLE25, ID, VL_RECEBER, FK_MOVTO, FK_SITUACAO, FL_STATUS, DH_LANC) "
                                "values (:H, gen_id(GEN_VORAN_CONVRECEBER_ID, 1), %1, :M, 'i000000000000000000000001', 0, :D)").arg(QLatin1String(p.vlReceber)),
                 {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("VORAN_CONVENIORECEBER"))},
                  {QStringLiteral("M"), handle},
                  {QStringLiteral("D"), dh(p.dhLanc)}});
    }

    TFiltroAcessoPeriodo doDia() const
    {
        // Both ends are the same date and the last day counts whole, so exits from 00:00:00 to
        // 23:59:59 of 05/03 match and AAA0006 does not.
        TFiltroAcessoPeriodo f;
        f.saidaDe = kDia;
        f.saidaAte = kDia;
        return f;
    }

    static QStringList placas(const std::vector<TLinhaAcesso>& linhas)
    {
        // A stay billed with two items appears twice, and the repetition is kept because the tests
        // check it.
        QStringList out;
        for (const auto& l : linhas) out << l.dePlaca;
        return out;
    }

    std::int64_t op1 = 0, op2 = 0, c1 = 0, c2 = 0, c3 = 0;
    QString tabela;
};

TEST_F(RelatoriosTest, AcessosDoDiaVemBlocoABlocoComValoresETotaisExatos)
{
    // The expected order shows the blocks: casual stays with a value, contract stays with a value,
    // casual stays without one, then contract stays without one.
    const auto acessos = TRelAcessoPeriodo(helper).linhas(doDia());
    EXPECT_EQ(placas(acessos), QStringList({"AAA0001", "AAA0001", "AAA0002", "CCC0003", "AAA0004", "CCC0005"}));
    ASSERT_EQ(acessos.size(), 6u);
    // A billing movement with two items: two rows, each with the stay's receivable.
    EXPECT_EQ(acessos[0].vlCp, c(300));
    // This report takes the item's unit value: 10.00 for the first row and 2.50 for the second,
    // although the second item has quantity 2. The billing statement multiplies the same item to
    // 5.00.
    EXPECT_EQ(acessos[0].vlAvulso, c(1000));
    EXPECT_EQ(acessos[0].vlTotal, c(1300));
    EXPECT_EQ(acessos[1].vlAvulso, c(250));
    EXPECT_EQ(acessos[0].nmProduto, "AVULSO HORA");
    EXPECT_EQ(acessos[1].nmProduto, "AVULSO HORA");  // the price table's product is shown
    EXPECT_EQ(acessos[3].nmEntidade, "JOAO CREDENCIADO");
    EXPECT_EQ(acessos[5].nmProduto, "MENSAL");  // the contract's product
    EXPECT_EQ(acessos[2].tmPermanencia, "1 hr, 30 min e 30 segs");

    // By hand: the receivables are 3.00 + 3.00 + 7.35 + 4.10 = 17.45, the first counted once per
    // item row, and the items are 10.00 + 2.50 = 12.50, giving 29.95.
    Currency cp, avulso, total;
    for (const auto& l : acessos) {
        cp += l.vlCp;
        avulso += l.vlAvulso;
        total += l.vlTotal;
    }
    // The same figures summed by the database over the same stays.
    const auto somas = linhas(
        QStringLiteral("select (select sum(r.VL_RECEBER) from VORAN_CONVENIORECEBER r join VORAN_MOVTO v on v.HANDLE25 = r.FK_MOVTO "
                       "where v.DH_SAIDA >= '2026-03-05' and v.DH_SAIDA < '2026-03-06') "
                       "+ (select sum(r.VL_RECEBER) from VORAN_CONVENIORECEBER r join VORAN_MOVTO v on v.HANDLE25 = r.FK_MOVTO "
                       "join FAT_MOVTO_ITEM i on i.FAT_MOVTO_ID = v.FAT_MOVTO_ID where i.ID <> 501), "
                       "(select sum(i.VL_ITEM) from FAT_MOVTO_ITEM i where i.FAT_MOVTO_ID = 500) from RDB$DATABASE"));
    EXPECT_EQ(cp, somas[0][0].asCurrency());
    EXPECT_EQ(avulso, somas[0][1].asCurrency());
    EXPECT_EQ(total, cp + avulso);
    EXPECT_EQ(total, c(2995));
}

TEST_F(RelatoriosTest, FiltrosDosAcessosEscolhemBlocosELinhas)
{
    // Each case changes the one-day filter and lists the plates expected, in block order and with
    // repetitions.
    struct Caso {
        const char* nome;
        std::function<void(TFiltroAcessoPeriodo&)> ajustar;
        QStringList placas;
    };
    // The product case shows which product a row is matched by. For 92, AAA0001 matches through
    // one item, so one row remains, and CCC0005 through its contract. CCC0003 has the same
    // contract but is absent, as its receivable row goes by the price table's product, 91.
    const Caso casos[] = {
        {"credenciado: contract blocks only", [](auto& f) { f.grupo = TGrupoAcesso::Credenciado; }, {"CCC0003", "CCC0005"}},
        {"rotativo: casual blocks only", [](auto& f) { f.grupo = TGrupoAcesso::Rotativo; },
         {"AAA0001", "AAA0001", "AAA0002", "AAA0004"}},
        {"rotativo ignores the chosen person",
         [](auto& f) {
             // Neither value exists in the data, so applying either to the casual blocks would
             // empty the list.
             f.grupo = TGrupoAcesso::Rotativo;
             f.pessoa = 999;
             f.placaCredenciado = QStringLiteral("ZZZ9999");
         },
         {"AAA0001", "AAA0001", "AAA0002", "AAA0004"}},
        {"another person's contract stays", [](auto& f) { f.pessoa = 999; }, {"AAA0001", "AAA0001", "AAA0002", "AAA0004"}},
        {"the person's contract stays", [](auto& f) { f.pessoa = 7; f.grupo = TGrupoAcesso::Credenciado; }, {"CCC0003", "CCC0005"}},
        {"only billed leaves out stays without value", [](auto& f) { f.somenteFaturamento = true; },
         {"AAA0001", "AAA0001", "AAA0002", "CCC0003"}},
        {"billing dates take each block's own date",
         [](auto& f) {
             // The exit dates from doDia() stay in force as well. CCC0003 passes those but is
             // dropped, because its receivable is dated 03/04.
             f.faturamentoDe = kDia;
             f.faturamentoAte = kDia;
         },
         {"AAA0001", "AAA0001", "AAA0002"}},
        {"product: the item's, the price table's or the contract's", [](auto& f) { f.produto = 92; }, {"AAA0001", "CCC0005"}},
        {"plate as typed", [](auto& f) { f.placa = QStringLiteral("AAA0002"); }, {"AAA0002"}},
        {"blank plate filters nothing", [](auto& f) { f.placa = QStringLiteral("  "); },
         {"AAA0001", "AAA0001", "AAA0002", "CCC0003", "AAA0004", "CCC0005"}},
        {"validated at a register", [](auto& f) { f.somenteValidadosCaixa = true; }, {"AAA0001", "AAA0001", "AAA0002", "AAA0004"}},
        {"exit up to the next day takes its midnight", [](auto& f) { f.saidaAte = kDia.addDays(1); },
         {"AAA0001", "AAA0001", "AAA0002", "AAA0006", "CCC0003", "AAA0004", "CCC0005"}},
        {"entry dates", [](auto& f) {
             // The exit range must be cleared, or AAA0006, which entered on 05/03 and left at
             // midnight, would still be excluded.
             f.saidaDe.reset();
             f.saidaAte.reset();
             f.entradaDe = kDia;
             f.entradaAte = kDia;
             f.grupo = TGrupoAcesso::Rotativo;
             f.somenteFaturamento = true;
         },
         {"AAA0001", "AAA0001", "AAA0002", "AAA0006"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new filter for every case keeps one case's settings from leaking into the next.
        TFiltroAcessoPeriodo f = doDia();
        caso.ajustar(f);
        EXPECT_EQ(placas(TRelAcessoPeriodo(helper).linhas(f)), caso.placas);
    }
}

// Each block starts from the table whose period was asked: the stay for an exit date or a
// plate, the billing movement or the receivable for a billing date alone. Both ways must keep
// every inner link: a billing movement without items, two items on each of two stays, a
// receivable whose stay is gone. The billing figures sum products per key, then per name.
TEST_F(RelatoriosTest, AcessosPeloFaturamentoOuPelaEstadiaComLigacoesFaltandoOuRepetidas)
{
    // A second product with the same name as 91 but another key, so grouping by key alone would
    // give two rows with one name.
    executar(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) values (93, 'AVULSO HORA', 1, 6)"));
    // An entry without apportionments links the new billing to register c1 without changing the
    // receipts.
    const std::int64_t e = entrada(c1, 1, 102, {});
    faturamento(800, "2026-03-05 16:00:00", 4, {}, e, {});
    // Movement 900 is shared by BBB0009 and BBB0010, so its 5.00 + 2.00 appears once under each
    // stay in the access report, 14.00 in all.
    faturamento(900, "2026-03-05 17:00:00", 4, {}, e, {{901, 91, "1", "5"}, {902, 93, "1", "2"}});
    patio({"BBB0008", "2026-03-05 15:00:00", "2026-03-05 16:00:00", c1, {}, 800, nullptr, nullptr, false});
    patio({"BBB0009", "2026-03-05 16:00:00", "2026-03-05 17:00:00", c1, {}, 900, nullptr, nullptr, false});
    patio({"BBB0010", "2026-03-05 16:30:00", "2026-03-05 17:00:00", c1, {}, 900, nullptr, nullptr, false});
    // The 9.99 is dated inside the period and points to a handle that no stay has. Any total that
    // reads receivables without joining the stay would be off by that amount.
    executar(QStringLiteral("insert into VORAN_CONVENIORECEBER (HANDLE25, ID, VL_RECEBER, FK_MOVTO, FK_SITUACAO, FL_STATUS, DH_LANC) "
                            "values (:H, gen_id(GEN_VORAN_CONVRECEBER_ID, 1), 9.99, 'SEMESTADIA', 'i000000000000000000000001', 0, "
                            "'2026-03-05 12:00:00')"),
             {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("VORAN_CONVENIORECEBER"))}});

    struct Caso {
        const char* nome;
        std::function<void(TFiltroAcessoPeriodo&)> ajustar;
        QStringList placas;  // sorted
        std::int64_t total;  // cents
    };
    // Clears the exit range so that the billing date alone sets the period. Both dates are
    // captured by value because the returned function outlives this call's parameters.
    const auto faturadoEm = [](QDate de, QDate ate) {
        return [de, ate](TFiltroAcessoPeriodo& f) {
            f.saidaDe.reset();
            f.saidaAte.reset();
            f.faturamentoDe = de;
            f.faturamentoAte = ate;
        };
    };
    // By billing date: AAA0001 gives 13.00 + 5.50, AAA0002 7.35 and the two stays of movement 900
    // give 14.00, or 39.85. By exit date CCC0003 adds 4.10, making 43.95. BBB0008 appears in
    // neither, since its movement has no items. With product 91, 13.00 + 7.35 + 5.00 + 5.00 makes
    // 30.35.
    const Caso casos[] = {
        {"billing date alone", faturadoEm(kDia, kDia),
         {"AAA0001", "AAA0001", "AAA0002", "BBB0009", "BBB0009", "BBB0010", "BBB0010"}, 3985},
        {"exit date, billed only", [](auto& f) { f.somenteFaturamento = true; },
         {"AAA0001", "AAA0001", "AAA0002", "BBB0009", "BBB0009", "BBB0010", "BBB0010", "CCC0003"}, 4395},
        {"a contract stay's receivable by its own date", faturadoEm(QDate(2026, 4, 1), QDate(2026, 4, 30)), {"CCC0003"}, 410},
        {"billing date alone and product",
         [&](auto& f) {
             faturadoEm(kDia, kDia)(f);
             f.produto = 91;
         },
         {"AAA0001", "AAA0002", "BBB0009", "BBB0010"}, 3035},
        {"billing date alone and plate",
         [&](auto& f) {
             faturadoEm(kDia, kDia)(f);
             f.placa = QStringLiteral("BBB0009");
         },
         {"BBB0009", "BBB0009"}, 700},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFiltroAcessoPeriodo f = doDia();
        caso.ajustar(f);
        const auto acessos = TRelAcessoPeriodo(helper).linhas(f);
        QStringList obtidas = placas(acessos);
        obtidas.sort();  // within a block the order is the server's
        EXPECT_EQ(obtidas, caso.placas);
        Currency total;
        for (const auto& l : acessos) total += l.vlTotal;
        EXPECT_EQ(total, c(caso.total));
    }

    // The same links in the figures over the billing: the gone stay's receivable counts nowhere,
    // the billing without items adds nothing, the two stays' billing counts its items once per
    // stay by month and once as loose billing; the two products named "AVULSO HORA" are one row.
    TRelFaturamento rel(helper);
    // Movement 900 counts once here: 10.00 + 5.00 + 2.00 = 17.00 for the name shared by 91 and 93,
    // and the loose total rises from 19.00 to 26.00.
    const TDemonstrativoCaixa d = rel.demonstrativo({kDia, kDia, std::nullopt, std::nullopt});
    EXPECT_EQ(linhasFaturamento(d.faturamento), QStringList({"AVULSO|AVULSO HORA|3|17,00", "AVULSO|MENSAL|2|5,00", "POS|AVULSO HORA|2|10,35",
                                                             "TOLERANCIA|AVULSO HORA|1|0,00"}));
    EXPECT_EQ(d.totalFatAvulso, c(2600));
    EXPECT_EQ(d.totalFatPos, c(1035));
    QStringList meses;
    // By month the same items repeat per stay: 10.00 + 2 x 7.00 = 24.00, with quantity 1 + 4 for
    // the items and 1 for AAA0002. The 3.00 receivable of AAA0001 shows in both product rows, as
    // it follows each of its items.
    for (const auto& l : rel.faturamentoMes({kDia, kDia, std::nullopt, std::nullopt}))
        meses << l.nmProduto + QLatin1Char('|') + QString::fromStdString(l.vlQtde.toString()) + QLatin1Char('|')
                     + QString::fromStdString(l.vlCp.toString()) + QLatin1Char('|') + QString::fromStdString(l.vlAvulso.toString());
    EXPECT_EQ(meses, QStringList({"AVULSO HORA|6,00|10,35|24,00", "MENSAL|2,00|3,00|5,00"}));
}

// The text is built from the whole seconds between entry and exit. Parts equal to zero are left
// out, and " e " comes before the seconds when something precedes them.
TEST(PermanenciaTexto, DeSegundosInteiros)
{
    struct Caso {
        const char* entrada;
        const char* saida;
        const char* texto;
    };
    // A stay of no length gives an empty text, not "0 segs". The last case crosses midnight but
    // lasts 2 seconds, so the date change must not count as a day.
    const Caso casos[] = {
        {"2026-03-01 08:00:00", "2026-03-02 10:05:07", "1 d, 2 hr, 5 min e 7 segs"},
        {"2026-03-01 08:00:00", "2026-03-01 10:00:30", "2 hr e 30 segs"},
        {"2026-03-01 08:00:00", "2026-03-01 08:00:45", "45 segs"},
        {"2026-03-01 08:00:00", "2026-03-01 08:00:00", ""},
        {"2026-03-01 08:00:00", "2026-03-04 08:00:00", "3 d"},
        {"2026-03-01 08:00:00", "2026-03-01 08:00:59", "59 segs"},
        {"2026-03-01 23:59:59", "2026-03-02 00:00:01", "2 segs"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.saida);
        EXPECT_EQ(textoPermanencia(dh(caso.entrada), dh(caso.saida)), QString::fromUtf8(caso.texto));
    }
    // Without an exit there is no duration to show, and the text is empty as well.
    EXPECT_EQ(textoPermanencia(dh("2026-03-01 08:00:00"), std::nullopt), "");
}

TEST(PermanenciaTexto, TotalSomaSegundosELevaAHoras)
{
    // Sets just the entry and, if given, the exit, so the total can depend on nothing else in the
    // row.
    const auto estadia = [](const char* entrada, std::optional<const char*> saida) {
        TLinhaAcesso l;
        l.dhEntrada = dh(entrada);
        if (saida) l.dhSaida = dh(*saida);
        return l;
    };
    // Two stays of 40 min 30 s make 81 minutes, "1 hr, 21 min". Dropping the seconds of each
    // before adding would give 80. The third stay has no exit and adds nothing.
    EXPECT_EQ(textoPermanenciaTotal({estadia("2026-03-01 08:00:00", "2026-03-01 08:40:30"),
                                     estadia("2026-03-01 09:00:00", "2026-03-01 09:40:30"),
                                     estadia("2026-03-01 10:00:00", std::nullopt)}),
              "1 hr, 21 min");
    EXPECT_EQ(textoPermanenciaTotal({estadia("2026-03-01 08:00:00", "2026-03-01 08:50:00"),
                                     estadia("2026-03-01 09:00:00", "2026-03-01 09:50:00"),
                                     estadia("2026-03-01 10:00:00", "2026-03-01 10:50:00")}),
              "2 hr, 30 min");
    // Days become hours.
    EXPECT_EQ(textoPermanenciaTotal({estadia("2026-03-01 08:00:00", "2026-03-02 09:00:05")}), "25 hr e 5 segs");
    EXPECT_EQ(textoPermanenciaTotal({}), "");
}

// Checks the cash accounts and the billing of one day together; both come from the same call but
// follow different rules about what counts.
TEST_F(RelatoriosTest, DemonstrativoDoPeriodoTodosOsOperadores)
{
    const TDemonstrativoCaixa d = TRelFaturamento(helper).demonstrativo({kDia, kDia, std::nullopt, std::nullopt});
    EXPECT_EQ(d.contas.receitas, c(6500));
    EXPECT_EQ(d.contas.despesas, c(700));
    // The balance is 65.00 - 7.00 = 58.00. The 80.00 of opening amounts is reported apart and does
    // not enter it.
    EXPECT_EQ(d.total(), c(5800));
    EXPECT_EQ(d.fundoCaixa, c(8000));  // opening amounts of the two registers of the day
    // The receipts as the database sums the settled apportionments of the day's registers.
    EXPECT_EQ(d.contas.receitas,
              valor(QStringLiteral("select sum(r.VL_RATEIO) from FIN_MOVTO_RATEIO r join FIN_MOVTO m on m.ID = r.FIN_MOVTO_ID "
                                   "join FIN_CAIXAOPERADOR co on co.ID = m.FIN_CAIXAOPERADOR_ID where m.TP_LANCAMENTO = 1 "
                                   "and m.GEN_SIT_LANC = 102 and co.DH_ABERTURA >= '2026-03-05' and co.DH_ABERTURA < '2026-03-06'"))
                  .asCurrency());

    // Only closed billing (GEN_SIT_FAT 4) in the "AVULSO" group; value = quantity x item value.
    EXPECT_EQ(linhasFaturamento(d.faturamento), QStringList({"AVULSO|AVULSO HORA|1|10,00", "AVULSO|MENSAL|2|5,00", "POS|AVULSO HORA|2|10,35",
                                                             "TOLERANCIA|AVULSO HORA|1|0,00"}));
    // The billed loose total counts every billing movement paid at a register in the period.
    EXPECT_EQ(d.totalFatAvulso, c(1900));
    // The post-paid figure is 3.00 from AAA0001 plus 7.35 from AAA0002. CCC0003 is missing because
    // its receivable is dated in April, and AAA0006 because its own is dated 06/03.
    EXPECT_EQ(d.totalFatPos, c(1035));
    EXPECT_EQ(d.totalFat(), c(2935));
}

TEST_F(RelatoriosTest, DemonstrativoDeUmOperador)
{
    // The operator restricts every figure to register c2: 15.00 received, 7.00 spent and an
    // opening amount of 30.00.
    const TDemonstrativoCaixa d = TRelFaturamento(helper).demonstrativo({kDia, kDia, op2, std::nullopt});
    EXPECT_EQ(d.contas.receitas, c(1500));
    EXPECT_EQ(d.contas.despesas, c(700));
    EXPECT_EQ(d.fundoCaixa, c(3000));
    // The one line is the tolerance stay AAA0004. Movement 600 was paid at c2 too, but with status
    // 101 it gives no line, while its 4.00 is still in the loose total below.
    ASSERT_EQ(d.faturamento.size(), 1u);
    EXPECT_EQ(d.faturamento[0].tipo, "TOLERANCIA");
    EXPECT_EQ(d.totalFatAvulso, c(400));
    EXPECT_EQ(d.totalFatPos, Currency());
}

TEST_F(RelatoriosTest, DemonstrativoSemLancamentosNoPeriodo)
{
    // A period before any seeded date must give empty lists and zero amounts, so sums over no rows
    // have to come back as zero.
    const TDemonstrativoCaixa d = TRelFaturamento(helper).demonstrativo({QDate(2025, 1, 1), QDate(2025, 1, 31), std::nullopt, std::nullopt});
    EXPECT_TRUE(d.contas.contas.empty());
    EXPECT_EQ(d.contas.receitas, Currency());
    EXPECT_EQ(d.total(), Currency());
    EXPECT_TRUE(d.faturamento.empty());
    EXPECT_EQ(d.totalFat(), Currency());
}

TEST_F(RelatoriosTest, FaturamentoPorMesEProduto)
{
    TRelFaturamento rel(helper);
    // Puts the month in front so that one list comparison covers month order, product order and
    // the four figures of each row.
    const auto texto = [](const std::vector<TLinhaFaturamentoMes>& linhas) {
        QStringList out;
        for (const auto& l : linhas) {
            out << l.dtFaturamento.toString(QStringLiteral("MM/yyyy")) + QLatin1Char('|') + l.nmProduto + QLatin1Char('|')
                       + QString::fromStdString(l.vlQtde.toString()) + QLatin1Char('|') + QString::fromStdString(l.vlCp.toString())
                       + QLatin1Char('|') + QString::fromStdString(l.vlAvulso.toString()) + QLatin1Char('|')
                       + QString::fromStdString(l.vlTotal().toString());
        }
        return out;
    };
    const QDate inicio(2026, 3, 1), fim(2026, 4, 30);
    // March's 11.35 is 3.00 + 7.35 + 1.00, the last from AAA0006, and the quantity 3 is one item
    // plus two stays. Movement 600 has no stay and adds nothing. In April, 4.10 is the receivable
    // of CCC0003 and 150.00 the contract's billing.
    EXPECT_EQ(texto(rel.faturamentoMes({inicio, fim, std::nullopt, std::nullopt})),
              QStringList({"03/2026|AVULSO HORA|3,00|11,35|10,00|21,35", "03/2026|MENSAL|2,00|3,00|5,00|8,00",
                           "04/2026|AVULSO HORA|1,00|4,10|0,00|4,10", "04/2026|MENSAL|1,00|0,00|150,00|150,00"}));
    // An operator has no contract post-paid stays, and only what his registers took.
    EXPECT_EQ(texto(rel.faturamentoMes({inicio, fim, op1, std::nullopt})),
              QStringList({"03/2026|AVULSO HORA|3,00|11,35|10,00|21,35", "03/2026|MENSAL|2,00|3,00|5,00|8,00"}));
    // With product 92, the 3.00 in March is the receivable of AAA0001 seen through its item of
    // that product.
    EXPECT_EQ(texto(rel.faturamentoMes({inicio, fim, std::nullopt, 92})),
              QStringList({"03/2026|MENSAL|2,00|3,00|5,00|8,00", "04/2026|MENSAL|1,00|0,00|150,00|150,00"}));
    // The last day counts whole: the 00:00 receivable of 06/03 is out of a period ending 05/03.
    EXPECT_EQ(texto(rel.faturamentoMes({kDia, kDia, std::nullopt, 91})), QStringList({"03/2026|AVULSO HORA|2,00|10,35|10,00|20,35"}));
}

TEST_F(RelatoriosTest, PlanilhaDoFaturamentoMensalCelulaACelula)
{
    // The directory and its file are deleted when this object goes out of scope, so it must live
    // until the sheet has been read back.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("mes.xls"));
    exportarFaturamentoMesXLS(arquivo, TRelFaturamento(helper).faturamentoMes({QDate(2026, 3, 1), QDate(2026, 4, 30), std::nullopt, std::nullopt}));
    const auto cel = celulas(arquivo);
    // Each month takes a block of title, headings, product rows and total, then an empty row: the
    // first starts at row 1 and the second at row 7. The month is written as text with its first
    // day, and the total quantity is a label ("5"), unlike the quantities above it, which are
    // numbers.
    const std::map<std::pair<int, int>, QString> esperado{
        {{1, 0}, "Mês"}, {{1, 1}, "01/03/2026"},
        {{2, 0}, "Descrição"}, {{2, 1}, "Qtde"}, {{2, 2}, "PÓS"}, {{2, 3}, "Avulso"}, {{2, 4}, "Total"},
        {{3, 0}, "AVULSO HORA"}, {{3, 1}, "n:3"}, {{3, 2}, "n:11.35"}, {{3, 3}, "n:10"}, {{3, 4}, "n:21.35"},
        {{4, 0}, "MENSAL"}, {{4, 1}, "n:2"}, {{4, 2}, "n:3"}, {{4, 3}, "n:5"}, {{4, 4}, "n:8"},
        {{5, 0}, "Total"}, {{5, 1}, "5"}, {{5, 2}, "n:14.35"}, {{5, 3}, "n:15"}, {{5, 4}, "n:29.35"},
        {{7, 0}, "Mês"}, {{7, 1}, "01/04/2026"},
        {{8, 0}, "Descrição"}, {{8, 1}, "Qtde"}, {{8, 2}, "PÓS"}, {{8, 3}, "Avulso"}, {{8, 4}, "Total"},
        {{9, 0}, "AVULSO HORA"}, {{9, 1}, "n:1"}, {{9, 2}, "n:4.1"}, {{9, 3}, "n:0"}, {{9, 4}, "n:4.1"},
        {{10, 0}, "MENSAL"}, {{10, 1}, "n:1"}, {{10, 2}, "n:0"}, {{10, 3}, "n:150"}, {{10, 4}, "n:150"},
        {{11, 0}, "Total"}, {{11, 1}, "2"}, {{11, 2}, "n:4.1"}, {{11, 3}, "n:150"}, {{11, 4}, "n:154.1"},
    };
    // The parser reads label bytes as Latin-1, so the expected texts take the same round trip and
    // accented letters compare as the file holds them.
    std::map<std::pair<int, int>, QString> latin;
    for (const auto& [k, v] : esperado) latin[k] = QString::fromLatin1(v.toLatin1());
    // Comparing whole maps also fails on a cell that should not be there, not just on a wrong or
    // absent one.
    EXPECT_EQ(cel, latin);
}

// Needs no database: the rows are built in memory, so this checks the exporter alone.
TEST(PlanilhaAcessos, RotulosLinhasELimiteDeLinhas)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("acessos.xls"));
    TLinhaAcesso l;
    l.nmProduto = QStringLiteral("AVULSO HORA");
    l.dePlaca = QStringLiteral("AAA0001");
    l.dhEntrada = dh("2026-03-05 08:00:00");
    l.vlCp = c(300);
    l.vlAvulso = c(1000);
    l.vlTotal = c(1300);
    // More rows than a sheet with 16-bit row numbers can hold, so the exporter has to stop by
    // itself.
    std::vector<TLinhaAcesso> linhas(70000, l);
    exportarAcessosXLS(arquivo, linhas);
    const auto cel = celulas(arquivo);
    EXPECT_EQ(cel.at({0, 0}), QString::fromLatin1(QStringLiteral("Produto/Serviço").toLatin1()));
    EXPECT_EQ(cel.at({0, 7}), "Total");
    EXPECT_EQ(cel.at({1, 2}), "AAA0001");
    EXPECT_EQ(cel.at({1, 3}), "05/03/2026 08:00:00");
    // at() throws for an absent key, so this requires the cell to be written as an empty label,
    // not skipped.
    EXPECT_EQ(cel.at({1, 4}), "");  // no exit
    EXPECT_EQ(cel.at({1, 7}), "n:13");
    // The map is ordered by row and then column, so its last key has the highest row. Row 0 holds
    // the headings, which leaves at most 65535 of the 70000 rows in the sheet.
    EXPECT_EQ(cel.rbegin()->first.first, 65535);  // the sheet's last row, not one more
}

}  // namespace
