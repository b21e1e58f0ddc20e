/*
 * Checks the administrative reports: stay classes, billing by day with its worksheet, financial
 * entries, credentialed persons and paying customers. The first tests call pure functions; the
 * others run on a database that the fixture's SetUp fills again before each test, so one seed with
 * known amounts serves all the reports. Results are compared with hand-worked figures and, for
 * several reports, also with a plain SQL sum over the same tables, which catches rows counted
 * twice by a join. Worksheets are written to a temporary folder and read back cell by cell.
 */
#include "services/un_RelatoriosAdm.h"
#include "services/un_XLSExport.h"
#include "tests/services/billing_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>
#include <map>

namespace {

namespace rel = qv::relatorios;
using qv::Currency;

// Amounts are written in cents throughout: c(1550) is 15.50.
Currency c(std::int64_t centavos) { return Currency::fromCents(centavos); }

// Access statistics: classes of a stay -------------------------------------------------------

TEST(EstatisticaAcesso, StayClassAtTheBoundsOfHalfAnHourAndSixHours)
{
    struct Case {
        std::int64_t segundos;
        int faixa;
    };
    std::vector<Case> casos;
    // 30 min 30 s is an exact half: to the even neighbour, 30.
    for (std::int64_t s = 1799; s <= 1830; ++s) casos.push_back({s, 0});
    // 1831 s is 30.52 minutes and rounds to 31, the first minute beyond the half hour.
    casos.push_back({1831, 1});
    // 6 h 30 s rounds to 360 (even); one second more is 361.
    for (std::int64_t s = 21599; s <= 21630; ++s) casos.push_back({s, 6});
    // 21631 s is 360.52 minutes, so 361, which opens the last class.
    casos.push_back({21631, 7});
    for (const Case& caso : casos) {
        SCOPED_TRACE(caso.segundos);
        EXPECT_EQ(rel::faixaPermanencia(caso.segundos), caso.faixa);
    }
}

TEST(EstatisticaAcesso, MinutesRoundHalfToEvenAndClassesFollowTheirRanges)
{
    // The class follows from the rounded minutes, not from the seconds: 3631 s is 60.52 minutes,
    // becomes 61 and leaves the one-hour class. 31.5 rounds up and 32.5 down, both to 32. A
    // negative stay of -90 s is -1.5 minutes, rounds to -2 and still lands in class 0 instead of
    // indexing below it.
    const struct {
        const char* nome;
        std::int64_t segundos;
        std::int64_t minutos;
        int faixa;
    } casos[] = {
        {"nothing", 0, 0, 0},
        {"31 min 30 s: half up to even 32", 31 * 60 + 30, 32, 1},
        {"32 min 30 s: half down to even 32", 32 * 60 + 30, 32, 1},
        {"60 min", 3600, 60, 1},
        {"60 min 31 s", 3631, 61, 2},
        {"2 h", 7200, 120, 2},
        {"2 h 1 min", 7260, 121, 3},
        {"3 h", 10800, 180, 3},
        {"4 h", 14400, 240, 4},
        {"4 h 1 min", 14460, 241, 5},
        {"5 h 1 min", 18060, 301, 6},
        {"two days", 172800, 2880, 7},
        {"exit before entry", -90, -2, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(rel::minutosPermanencia(caso.segundos), caso.minutos);
        EXPECT_EQ(rel::faixaPermanencia(caso.segundos), caso.faixa);
    }
}

TEST(EstatisticaAcesso, EveryClassIsListedWithItsLabelEvenWhenEmpty)
{
    // 600 s and 1000 s round to 10 and 17 minutes and share class 0, adding up to 7.50. 30000 s is
    // 500 minutes and goes to class 7.
    const auto faixas = rel::classificarPermanencias({{600, c(500)}, {1000, c(250)}, {30000, c(9999)}});
    // The blank at the end of "Até 6 horas " belongs to the expected label; trimming it on either
    // side alone breaks the comparison.
    const char* rotulos[] = {"Até 30 minutos", "Até 1 hora", "Até 2 horas", "Até 3 horas",
                             "Até 4 horas",    "Até 5 horas", "Até 6 horas ", "Mais de 6 horas"};
    for (int i = 0; i < rel::kFaixasPermanencia; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(faixas[i].deFaixa, QString::fromUtf8(rotulos[i]));
    }
    EXPECT_EQ(faixas[0].nuVezes, 2);
    EXPECT_EQ(faixas[0].vlTotal, c(750));
    EXPECT_EQ(faixas[7].nuVezes, 1);
    EXPECT_EQ(faixas[7].vlTotal, c(9999));
    // Classes 1 to 6 received no stay but have to be present with a count of zero, as the labels
    // above are checked for all of them.
    for (int i = 1; i < 7; ++i) EXPECT_EQ(faixas[i].nuVezes, 0);
}

// A BIFF2 worksheet read back: (row, column) -> the text of a LABEL or the number of a
// NUMBER/INTEGER, written as "n:<value>".
std::map<std::pair<int, int>, QString> celulas(const QString& arquivo)
{
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    std::map<std::pair<int, int>, QString> out;
    // BIFF stores its integers low byte first, whatever the byte order of the machine that runs
    // the test.
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    // Each record is a two-byte id, a two-byte length and that many bytes of data. The loop ends
    // once fewer than four bytes are left, too few for another header.
    for (qsizetype at = 0; at + 4 <= b.size();) {
        const quint16 id = u16(at);
        const quint16 len = u16(at + 2);
        const qsizetype d = at + 4;
        // INTEGER is 0x0002, NUMBER 0x0003 and LABEL 0x0004. Their data starts alike: row, column
        // and three attribute bytes, which puts the value at offset 7.
        if (id == 0x0002 || id == 0x0003 || id == 0x0004) {
            const std::pair<int, int> pos{u16(d), u16(d + 2)};
            if (id == 0x0002) {
                out[pos] = QStringLiteral("n:%1").arg(u16(d + 7));
            } else if (id == 0x0003) {
                double v = 0;
                // Copied byte by byte because the number can lie at an odd address in the buffer,
                // where a cast pointer must not be read.
                std::memcpy(&v, b.constData() + d + 7, sizeof v);
                // Two decimals keep the two number records apart: a quantity of 4 shows as
                // "n:4.00" from a NUMBER and as "n:4" from an INTEGER.
                out[pos] = QStringLiteral("n:%1").arg(v, 0, 'f', 2);
            } else {
                // The byte at offset 7 is the text length. Without the unsigned cast a length
                // above 127 could turn negative, and fromLatin1 would then look for a terminating
                // zero instead.
                out[pos] = QString::fromLatin1(b.constData() + d + 8, static_cast<quint8>(b[d + 7]));
            }
        }
        // Moves on by the stored length, so records that are not cells are stepped over whole.
        at = d + len;
    }
    return out;
}

// The reports on one small seed -----------------------------------------------------------

// Day D is 10/03/2026. Billing: F1 (Carlos, D) two items and one entry; F2 (Daniela, D+1
// 23:59:59) one item paid by two entries; F3 (no contract, D) two items of a parking
// movement with an agreement part; F4 the day before; F5 never paid. Post-paid stays: V2 at
// a register on D, V3 of a contract on D+1. Stays of the statistics leave on D and D+1.
class RelatoriosAdmTest : public qv::test::BillingTest {
protected:
    // Fixed product ids, so that seed rows and report filters can name the same product without a
    // lookup.
    static constexpr std::int64_t kEstacionamento = 901;
    static constexpr std::int64_t kLavagem = 902;
    // Seeds and expectations are counted in days from this one; only the dates printed in the
    // worksheet test spell it out.
    const QDate D{2026, 3, 10};

    // A moment given as a day offset from D and a time: em(-1, 23, 59, 59) is the last second
    // before D.
    QDateTime em(int dias, int h, int m, int s = 0) const { return QDateTime(D.addDays(dias), QTime(h, m, s)); }

    // The order matters: registers, products, price table, persons and contracts come first
    // because billings, entries and stays take their ids. Changing an amount here changes the
    // expected figures of several tests.
    void SetUp() override
    {
        ana = novoUsuario(QStringLiteral("ana"));
        bia = novoUsuario(QStringLiteral("bia"));
        const std::int64_t geral = novoCaixaGeral(em(-10, 8, 0), ana);
        caixaAna = novoCaixaOperador(geral, ana);
        caixaBia = novoCaixaOperador(geral, bia);
        for (const auto& [id, nome] : {std::pair{kEstacionamento, "Estacionamento"}, std::pair{kLavagem, "Lavagem"}})
            executar(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                                    "values (:ID, :NOME, 1, 6)"),
                     {{QStringLiteral("ID"), id}, {QStringLiteral("NOME"), nome}});
        // Kept in a member because novoMovimento puts it into each stay. The table belongs to
        // Estacionamento, and that is the product under which the agreement parts are expected.
        tabela = helper.getGenerator(QStringLiteral("VORAN_TABELAPRECO"));
        executar(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, NU_CONVENIO, "
                                "FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) values (:H, 'ROTATIVO', 0, 0, 0, :P, 1, 1)"),
                 {{QStringLiteral("H"), tabela}, {QStringLiteral("P"), kEstacionamento}});

        // Contracts refer to a person by the number, 501 to 503, and entries by the returned
        // handle, hence both are needed.
        carlos = novaPessoa(501, QStringLiteral("Carlos"));
        daniela = novaPessoa(502, QStringLiteral("Daniela"));
        eva = novaPessoa(503, QStringLiteral("Eva"));
        // The last accesses feed the credentialed persons test: Carlos on D itself, Daniela none,
        // Eva three days before.
        const std::int64_t c1 = novoContrato(601, 501, c(15000), em(-30, 9, 0), em(0, 9, 0));
        const std::int64_t c2 = novoContrato(602, 502, c(9900), em(-20, 9, 0), std::nullopt);
        novoContrato(603, 503, c(12000), em(-10, 9, 0), em(-3, 18, 0));

        // 1 x 100.00 plus 2 x 15.50 is 131.00, matched by one entry that is apportioned as 100.00
        // to account 6 and 31.00 to account 8.
        const std::int64_t f1 = novoFaturamento(c1, em(0, 10, 0), {{kEstacionamento, 1, c(10000)}, {kLavagem, 2, c(1550)}});
        pagar(f1, novoLancamento(caixaAna, c(13100), em(0, 10, 0), carlos, {{6, c(10000)}, {8, c(3100)}}));
        // Dated in the last second of the period, so an upper bound set at the start of the last
        // day would lose it.
        const std::int64_t f2 = novoFaturamento(c2, em(1, 23, 59, 59), {{kEstacionamento, 1, c(8000)}});
        pagar(f2, novoLancamento(caixaBia, c(5000), em(1, 23, 59, 59), daniela, {{6, c(5000)}}));
        // The second entry makes 50.00 + 30.00 = 80.00. A join of items and entries would show the
        // single item twice. It has no person, so filtering by Daniela would not find it.
        pagar(f2, novoLancamento(caixaBia, c(3000), em(1, 10, 0), QString(), {{6, c(3000)}}));
        const std::int64_t f3 = novoFaturamento(std::nullopt, em(0, 12, 0), {{kEstacionamento, 1, c(2000)}, {kEstacionamento, 1, c(500)}});
        pagar(f3, novoLancamento(caixaAna, c(2500), em(0, 12, 0), QString(), {{6, c(2500)}}));
        // One second before the period, and with an amount far above the others, so that a slip at
        // the lower bound stands out.
        const std::int64_t f4 = novoFaturamento(c1, em(-1, 23, 59, 59), {{kEstacionamento, 1, c(99900)}});
        pagar(f4, novoLancamento(caixaAna, c(99900), em(-1, 23, 59, 59), carlos, {{6, c(99900)}}));
        // Never passed to pagar, so its 44.00 must not appear in the billing figures.
        novoFaturamento(c1, em(0, 14, 0), {{kEstacionamento, 1, c(4400)}});
        // Tied to no billing: it counts among the financial entries but not in the billing
        // reports.
        novoLancamento(caixaAna, c(1234), em(1, 23, 59), QString(), {{9, c(1234)}});
        novoLancamento(caixaAna, c(777), em(0, 11, 0), carlos, {});  // no apportionment: no line

        // Parking movements: V1 billed through F3; V2 post-paid at Bia's register; V3 of a contract.
        novoMovimento({.saida = em(-5, 10, 0), .cp = c(725), .faturamento = f3, .caixa = caixaAna});
        // The stay left five days before D, yet it is reported on D, because the date of its
        // receivable decides. The early exit also keeps it out of the access statistics.
        const QString v2 = novoMovimento({.saida = em(-5, 10, 0), .cp = c(1240), .caixa = caixaBia});
        convenioReceber(v2, em(0, 15, 0));
        // Has a contract and no register, so the billing report shows it without a filter but for
        // neither operator.
        const QString v3 = novoMovimento({.saida = em(-5, 10, 0), .cp = c(910), .contrato = c1});
        convenioReceber(v3, em(1, 8, 0));

        // Stays of the statistics, leaving on D and D+1.
        const struct {
            // The lengths sit on both sides of the class bounds, in seconds: 1829 rounds to 30
            // minutes, 1831 to 31, 21630 to 360 and 21631 to 361.
            std::int64_t segundos;
            std::int64_t total;
            int dia;
            bool veiculoContrato;
        } estadias[] = {{1800, 500, 0, false},  {1829, 600, 0, false},  {1831, 700, 0, false},
                        {21630, 3000, 0, false}, {21631, 4000, 0, false}, {1000, 10000, 0, true},
                        {4000, 333, 1, false}};
        // The exit is fixed and the entry counted back from it, since the period selects by exit.
        for (const auto& e : estadias) {
            const QDateTime saida = e.dia == 0 ? em(0, 20, 0) : em(1, 23, 30);
            novoMovimento({.entrada = saida.addSecs(-e.segundos), .saida = saida, .total = c(e.total),
                           .veiculoContrato = e.veiculoContrato});
        }
        // Leaves at midnight after D+1, the first instant outside the period. Its 1,000.00 would
        // swamp the totals if the upper bound were inclusive.
        novoMovimento({.entrada = em(1, 23, 0), .saida = em(2, 0, 0), .total = c(100000)});
        novoMovimento({.entrada = em(0, 9, 0), .total = c(100000)});  // still inside
    }

    QString novaPessoa(std::int64_t id, const QString& nome)
    {
        // The generated handle is returned and the caller chooses the numeric id, because other
        // tables use one or the other.
        const QString h = helper.getGenerator(QStringLiteral("ENTIDADE"));
        executar(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                                "values (:H, :ID, :NOME, 0, 'I000000000000000000000001')"),
                 {{QStringLiteral("H"), h}, {QStringLiteral("ID"), id}, {QStringLiteral("NOME"), nome}});
        return h;
    }

    // A contract with its parking contract and credentialed person.
    std::int64_t novoContrato(std::int64_t id, std::int64_t pessoa, Currency valor, const QDateTime& emissao,
                              std::optional<QDateTime> ultimoAcesso)
    {
        // One id serves for the contract, the credentialed person and the parking contract, so the
        // caller has a single number to keep.
        executar(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, "
                                "VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID) values (:ID, :PESSOA, :INICIO, :EMISSAO, 5, "
                                ":VALOR, :PROD, 1)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("PESSOA"), pessoa},
                  {QStringLiteral("INICIO"), emissao.date()},
                  {QStringLiteral("EMISSAO"), emissao},
                  {QStringLiteral("VALOR"), valor},
                  {QStringLiteral("PROD"), kEstacionamento}});
        // An absent last access is stored as null, which means the person has not yet come in; the
        // date filters have to cope with it.
        executar(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID, DT_INICIO, "
                                "DT_VALIDADE, NU_ACESSOSSIMULTANEOS, DH_ULT_ACESSO, GEN_SITUACAO_ID) "
                                "values (:ID, :PESSOA, :ID, 1, :INICIO, :VALIDADE, 2, :ACESSO, 1)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("PESSOA"), pessoa},
                  {QStringLiteral("INICIO"), emissao.date()},
                  {QStringLiteral("VALIDADE"), emissao.date().addYears(1)},
                  {QStringLiteral("ACESSO"), ultimoAcesso ? qv::fb::Value(*ultimoAcesso) : qv::fb::Value()}});
        executar(QStringLiteral("insert into VORAN_CONTRATO (ID, FAT_CONTRATO_ID, ACS_CREDENCIADO_ID) values (:ID, :ID, :ID)"),
                 {{QStringLiteral("ID"), id}});
        return id;
    }

    // A billing line with its unit price: quantity 2 at 15.50 counts as 31.00.
    struct Item {
        std::int64_t produto;
        int quantidade;
        Currency valor;
    };

    // Creates the billing and its items only. It remains unpaid until pagar links an entry to it,
    // and a contract of nullopt is stored as null.
    std::int64_t novoFaturamento(std::optional<std::int64_t> contrato, const QDateTime& quando, const std::vector<Item>& itens)
    {
        // The id is drawn first because the items below must refer to it.
        const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_FAT_MOVTO_ID, 1) from RDB$DATABASE")).asInt64();
        executar(QStringLiteral("insert into FAT_MOVTO (ID, FAT_CONTRATO_ID, DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID) "
                                "values (:ID, :CONTRATO, :DH, 1, 1)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("CONTRATO"), contrato ? qv::fb::Value(*contrato) : qv::fb::Value()},
                  {QStringLiteral("DH"), quando}});
        for (const Item& i : itens)
            executar(QStringLiteral("insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, "
                                    "GEN_SITUACAO_ID) values (gen_id(GEN_FAT_MOVTO_ITEM_ID, 1), :M, :P, :VL, :QT, 1)"),
                     {{QStringLiteral("M"), id},
                      {QStringLiteral("P"), i.produto},
                      {QStringLiteral("VL"), i.valor},
                      {QStringLiteral("QT"), i.quantidade}});
        return id;
    }

    // Stores a cash entry and its apportionment, pairs of account and amount. The pairs are not
    // checked against the total, so the caller has to make them add up. An empty person becomes
    // null.
    std::int64_t novoLancamento(std::int64_t caixa, Currency total, const QDateTime& quando, const QString& pessoa,
                                const std::vector<std::pair<std::int64_t, Currency>>& rateio)
    {
        const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_FIN_MOVTO_ID, 1) from RDB$DATABASE")).asInt64();
        executar(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                "TP_LANCAMENTO, FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID, FK_ENTIDADE) "
                                "values (:ID, :CAIXA, :VL, :DH, :HIST, 1, 0, 102, 1, :PESSOA)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("CAIXA"), caixa},
                  {QStringLiteral("VL"), total},
                  {QStringLiteral("DH"), quando},
                  {QStringLiteral("HIST"), QStringLiteral("Lançamento %1").arg(id)},
                  {QStringLiteral("PESSOA"), pessoa.isEmpty() ? qv::fb::Value() : qv::fb::Value(pessoa)}});
        // An empty list inserts nothing here, which leaves an entry that the financial report
        // cannot show.
        for (const auto& [conta, vl] : rateio)
            executar(QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
                                    "values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :M, :C, :VL, 1)"),
                     {{QStringLiteral("M"), id}, {QStringLiteral("C"), conta}, {QStringLiteral("VL"), vl}});
        return id;
    }

    // Links one entry to one billing. Calling it twice for the same billing, as for F2, makes a
    // payment in two parts.
    void pagar(std::int64_t faturamento, std::int64_t lancamento)
    {
        executar(QStringLiteral("insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) "
                                "values (gen_id(GEN_FAT_MOVTO_FIN_ID, 1), :F, :M, 1)"),
                 {{QStringLiteral("F"), faturamento}, {QStringLiteral("M"), lancamento}});
    }

    // The defaults let a call name just the fields its case is about; the rest end up as null,
    // zero or a one-hour stay.
    struct Movimento {
        QDateTime entrada{};
        QDateTime saida{};
        Currency total{};
        Currency cp{};
        std::optional<std::int64_t> faturamento{};
        std::optional<std::int64_t> caixa{};
        std::optional<std::int64_t> contrato{};
        bool veiculoContrato = false;
    };

    // Give at least one of entrada and saida: a missing entry is set one hour before the exit, and
    // a missing exit is stored as null, a vehicle still inside.
    QString novoMovimento(const Movimento& m)
    {
        const QString h = helper.getGenerator(QStringLiteral("VORAN_MOVTO"));
        // Turns an absent id into a database null, so that the stay has no billing, register or
        // contract rather than one numbered zero.
        const auto opcional = [](const std::optional<std::int64_t>& v) { return v ? qv::fb::Value(*v) : qv::fb::Value(); };
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FL_STATUS, "
                                "FK_EMPRESA, FK_CATEGORIA, VL_TOTAL, VL_CP, FAT_MOVTO_ID, FIN_CAIXAOPERADOR_ID, "
                                "FAT_CONTRATO_ID, FK_CONTRATO_VEICULO) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), 'ABC1234', "
                                ":ENTRADA, :SAIDA, 'i000000000000000000000004', 0, 'i000000000000000000000001', :TAB, :TOTAL, :CP, :FAT, :CAIXA, "
                                ":CONTRATO, :VEICULO)"),
                 {{QStringLiteral("H"), h},
                  {QStringLiteral("ENTRADA"), m.entrada.isValid() ? m.entrada : m.saida.addSecs(-3600)},
                  {QStringLiteral("SAIDA"), m.saida.isValid() ? qv::fb::Value(m.saida) : qv::fb::Value()},
                  {QStringLiteral("TAB"), tabela},
                  {QStringLiteral("TOTAL"), m.total},
                  {QStringLiteral("CP"), m.cp},
                  {QStringLiteral("FAT"), opcional(m.faturamento)},
                  {QStringLiteral("CAIXA"), opcional(m.caixa)},
                  {QStringLiteral("CONTRATO"), opcional(m.contrato)},
                  {QStringLiteral("VEICULO"), m.veiculoContrato ? qv::fb::Value("VEIC1") : qv::fb::Value()}});
        return h;
    }

    // Books a stay as post-paid at the given moment, which is the day it is reported on.
    // VL_RECEBER is a fixed 1; the reports are expected to take the amount from the stay's VL_CP,
    // such as 12.40 for V2.
    void convenioReceber(const QString& movimento, const QDateTime& quando)
    {
        executar(QStringLiteral("insert into VORAN_CONVENIORECEBER (HANDLE25, ID, FK_MOVTO, VL_RECEBER, DH_LANC, FK_SITUACAO, "
                                "FL_STATUS) values (:H, gen_id(GEN_VORAN_CONVRECEBER_ID, 1), :M, 1, :DH, 'x', 0)"),
                 {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("VORAN_CONVENIORECEBER"))},
                  {QStringLiteral("M"), movimento},
                  {QStringLiteral("DH"), quando}});
    }

    // Runs a single-value query as the second opinion on a report's total.
    Currency soma(const QString& sql, const Params& params = {}) { return valor(sql, params).asCurrency(); }

    // Both days belong to the period. The SQL checks express the same span as from the start of D
    // up to, but not including, the start of D+2.
    rel::TPeriodo periodo() const { return {D, D.addDays(1)}; }

    std::int64_t ana = 0;
    std::int64_t bia = 0;
    std::int64_t caixaAna = 0;
    std::int64_t caixaBia = 0;
    QString tabela;
    QString carlos;
    QString daniela;
    QString eva;
};

// dia is an offset from D. The total is not listed, as it has to equal cp plus avulso.
struct LinhaEsperada {
    int dia;
    const char* produto;
    std::int64_t qtde, cp, avulso;  // quantity whole; amounts in cents
};

TEST_F(RelatoriosAdmTest, BillingByDayCountsEachBillingOnceAndHonoursItsFilters)
{
    // For D, Estacionamento has quantity 4: one item of F1, two of F3 and the stay V2. Its
    // agreement part is 7.25 + 12.40 = 19.65 and its single sales 100.00 + 25.00 = 125.00. With
    // operator Ana the stay V2 drops out, leaving 3 and 7.25.
    const struct {
        const char* nome;
        std::optional<std::int64_t> operador;
        std::optional<std::int64_t> produto;
        std::vector<LinhaEsperada> linhas;
    } casos[] = {
        {"every part, two entries and two items counted once",
         std::nullopt,
         std::nullopt,
         {{0, "Estacionamento", 4, 1965, 12500}, {0, "Lavagem", 2, 0, 3100}, {1, "Estacionamento", 2, 910, 8000}}},
        {"operator Ana: her registers only, no contract stays",
         ana,
         std::nullopt,
         {{0, "Estacionamento", 3, 725, 12500}, {0, "Lavagem", 2, 0, 3100}}},
        {"operator Bia", bia, std::nullopt, {{0, "Estacionamento", 1, 1240, 0}, {1, "Estacionamento", 1, 0, 8000}}},
        {"product", std::nullopt, kLavagem, {{0, "Lavagem", 2, 0, 3100}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto linhas = rel::faturamentoPorDia(helper, {periodo(), caso.operador, caso.produto});
        // Stops here on a different count, since the loop reads the expected lines by the same
        // index.
        ASSERT_EQ(linhas.size(), caso.linhas.size());
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            const LinhaEsperada& e = caso.linhas[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(linhas[i].dtFaturamento, D.addDays(e.dia));
            EXPECT_EQ(linhas[i].nmProduto, QString::fromUtf8(e.produto));
            EXPECT_EQ(linhas[i].vlQtde, Currency::fromInt(e.qtde));
            EXPECT_EQ(linhas[i].vlCp, c(e.cp));
            EXPECT_EQ(linhas[i].vlAvulso, c(e.avulso));
            EXPECT_EQ(linhas[i].vlTotal, c(e.cp + e.avulso));
        }
    }
}

TEST_F(RelatoriosAdmTest, BillingByDayTotalsEqualTheSqlSums)
{
    // The end is the start of the day after the last one, so that entries at 23:59:59 fall inside.
    const Params p{{QStringLiteral("INICIO"), D.startOfDay()}, {QStringLiteral("FIM"), D.addDays(2).startOfDay()}};
    // Items of paid billings in the period, and agreement parts of their parking movements
    // and of the post-paid stays booked in the period.
    const Currency avulso = soma(QStringLiteral("select sum(i.QT_ITEM * i.VL_ITEM) from FAT_MOVTO_ITEM i join FAT_MOVTO f "
                                                "on f.ID = i.FAT_MOVTO_ID where f.DH_MOVTO >= :INICIO and f.DH_MOVTO < :FIM "
                                                "and f.ID in (select FAT_MOVTO_ID from FAT_MOVTO_FIN)"),
                                 p);
    // The two conditions stand in one "or" over the stays, so a stay that meets both would still
    // be added once. Here V1 comes in by its billing, V2 and V3 by their receivables: 7.25 + 12.40
    // + 9.10 = 28.75.
    const Currency cp = soma(QStringLiteral("select sum(v.VL_CP) from VORAN_MOVTO v where v.FAT_MOVTO_ID in "
                                            "(select ID from FAT_MOVTO where DH_MOVTO >= :INICIO and DH_MOVTO < :FIM) "
                                            "or v.HANDLE25 in (select FK_MOVTO from VORAN_CONVENIORECEBER "
                                            "where DH_LANC >= :INICIO and DH_LANC < :FIM)"),
                             p);
    // Added up over the report's days and products: 236.00 of single sales and 28.75 of agreement
    // parts make 264.75.
    Currency somaCp, somaAvulso, somaTotal;
    for (const auto& l : rel::faturamentoPorDia(helper, {periodo(), {}, {}})) {
        somaCp += l.vlCp;
        somaAvulso += l.vlAvulso;
        somaTotal += l.vlTotal;
    }
    EXPECT_EQ(somaAvulso, avulso);
    EXPECT_EQ(somaCp, cp);
    EXPECT_EQ(somaTotal, avulso + cp);
}

TEST_F(RelatoriosAdmTest, BillingByDayWorksheetCellByCell)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("faturamento.xls"));
    const auto linhas = rel::faturamentoPorDia(helper, {periodo(), {}, {}});
    ASSERT_EQ(rel::exportarFaturamentoDiaXLS(linhas, arquivo), rel::TExportacaoXLS::Gravada);

    // Rows and columns count from zero. Each day forms a block of date, headings, products and
    // total, followed by an empty row. The total of the quantities is expected as text, "6", while
    // the quantities above it are numbers. The map is compared whole, so an extra cell fails as
    // well as a missing one.
    const std::map<std::pair<int, int>, QString> esperado = {
        {{1, 0}, "Dia"},           {{1, 1}, "10/03/2026"},
        {{2, 0}, "Descrição"},     {{2, 1}, "Qtde"},         {{2, 2}, "PÓS"},          {{2, 3}, "Avulso"},       {{2, 4}, "Total"},
        {{3, 0}, "Estacionamento"}, {{3, 1}, "n:4.00"},      {{3, 2}, "n:19.65"},      {{3, 3}, "n:125.00"},     {{3, 4}, "n:144.65"},
        {{4, 0}, "Lavagem"},       {{4, 1}, "n:2.00"},       {{4, 2}, "n:0.00"},       {{4, 3}, "n:31.00"},      {{4, 4}, "n:31.00"},
        {{5, 0}, "Total"},         {{5, 1}, "6"},            {{5, 2}, "n:19.65"},      {{5, 3}, "n:156.00"},     {{5, 4}, "n:175.65"},
        {{7, 0}, "Dia"},           {{7, 1}, "11/03/2026"},
        {{8, 0}, "Descrição"},     {{8, 1}, "Qtde"},         {{8, 2}, "PÓS"},          {{8, 3}, "Avulso"},       {{8, 4}, "Total"},
        {{9, 0}, "Estacionamento"}, {{9, 1}, "n:2.00"},      {{9, 2}, "n:9.10"},       {{9, 3}, "n:80.00"},      {{9, 4}, "n:89.10"},
        {{10, 0}, "Total"},        {{10, 1}, "2"},           {{10, 2}, "n:9.10"},      {{10, 3}, "n:80.00"},     {{10, 4}, "n:89.10"},
    };
    EXPECT_EQ(celulas(arquivo), esperado);
    // One row at the top, six for the day with two products and five for the day with one: 12,
    // counting the empty row after the last block.
    EXPECT_EQ(rel::linhasPlanilhaFaturamentoDia(linhas), 12);
}

TEST(ExportacaoFaturamentoDia, RefusedAboveTheSheetRowLimitAndSkippedWhenEmpty)
{
    QTemporaryDir pasta;
    // One product a day takes five rows; 13,106 days and the first row make 65,531.
    const auto planilha = [](int produtosNoUltimoDia) {
        // Builds the rows in memory, without a database, because only their number and their days
        // matter here.
        std::vector<rel::TLinhaFaturamentoDia> linhas;
        const QDate inicio(2000, 1, 1);
        for (int d = 0; d < 13106; ++d) linhas.push_back({inicio.addDays(d), QStringLiteral("P"), c(100), {}, c(100), c(100)});
        // These share the last day's block, so each adds a single row: 65,531 + 4 = 65,535 fits,
        // and one more does not.
        for (int i = 0; i < produtosNoUltimoDia; ++i)
            linhas.push_back({inicio.addDays(13105), QStringLiteral("Q%1").arg(i), c(100), {}, c(100), c(100)});
        return linhas;
    };
    const struct {
        const char* nome;
        std::vector<rel::TLinhaFaturamentoDia> linhas;
        int linhasPlanilha;
        rel::TExportacaoXLS resultado;
    } casos[] = {
        {"no rows", {}, 1, rel::TExportacaoXLS::SemLinhas},
        {"exactly at the limit", planilha(4), 65535, rel::TExportacaoXLS::Gravada},
        {"one row above", planilha(5), 65536, rel::TExportacaoXLS::LinhasDemais},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A file of its own for each case, so that one written earlier cannot satisfy the
        // existence check of the next.
        const QString arquivo = pasta.filePath(QString::fromUtf8(caso.nome) + QStringLiteral(".xls"));
        EXPECT_EQ(rel::linhasPlanilhaFaturamentoDia(caso.linhas), caso.linhasPlanilha);
        EXPECT_EQ(rel::exportarFaturamentoDiaXLS(caso.linhas, arquivo), caso.resultado);
        // A refused or empty export must leave no file behind, not even an empty one.
        EXPECT_EQ(QFile::exists(arquivo), caso.resultado == rel::TExportacaoXLS::Gravada);
    }
    // The numbers in the message use the Brazilian thousands point.
    EXPECT_EQ(rel::mensagemLinhasDemais(65536),
              QStringLiteral("A planilha teria 65.536 linhas e o formato XLS comporta no máximo 65.535. "
                             "Reduza o período e exporte novamente."));
}

TEST_F(RelatoriosAdmTest, AccessStatisticsFromWholeSecondsOfTheServer)
{
    const auto faixas = rel::estatisticaAcesso(helper, periodo());
    // Class 0 holds the stays of 1800 s and 1829 s, 5.00 + 6.00 = 11.00. The one of 4000 s is 67
    // minutes and goes to class 2. The contract vehicle's 100.00 is missing from class 0, because
    // such stays are not counted.
    const struct {
        int nuVezes;
        std::int64_t total;
    } esperado[] = {{2, 1100}, {1, 700}, {1, 333}, {0, 0}, {0, 0}, {0, 0}, {1, 3000}, {1, 4000}};
    for (int i = 0; i < rel::kFaixasPermanencia; ++i) {
        SCOPED_TRACE(faixas[i].deFaixa.toStdString());
        EXPECT_EQ(faixas[i].nuVezes, esperado[i].nuVezes);
        EXPECT_EQ(faixas[i].vlTotal, c(esperado[i].total));
    }
    // The classes together must account for every stay in the period: 91.33, so none is lost or
    // counted in two classes.
    Currency total;
    for (const auto& f : faixas) total += f.vlTotal;
    EXPECT_EQ(total, soma(QStringLiteral("select sum(VL_TOTAL) from VORAN_MOVTO where DH_SAIDA >= :I and DH_SAIDA < :F "
                                         "and FK_CONTRATO_VEICULO is null"),
                          {{QStringLiteral("I"), D.startOfDay()}, {QStringLiteral("F"), D.addDays(2).startOfDay()}}));
    // "Até" on the day itself: the stay leaving at D+1 23:30 is in a period that ends on D+1.
    EXPECT_EQ(rel::estatisticaAcesso(helper, {D.addDays(1), D.addDays(1)})[2].nuVezes, 1);
}

TEST_F(RelatoriosAdmTest, FinancialEntriesPerApportionmentLineWithTheirFilters)
{
    const struct {
        const char* nome;
        // The fields are period, operator, person and account, in that order; those left empty do
        // not filter.
        rel::TFiltroLancamentos filtro;
        int linhas;
        std::int64_t total;
    } casos[] = {
        {"whole period, last day included", {periodo()}, 6, 24834},
        {"operator", {periodo(), bia}, 2, 8000},
        {"person", {periodo(), {}, carlos}, 2, 13100},
        {"account", {periodo(), {}, {}, 8}, 1, 3100},
        {"person and account", {periodo(), {}, carlos, 6}, 1, 10000},
        {"the day before alone", {{D.addDays(-1), D.addDays(-1)}}, 1, 99900},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto linhas = rel::lancamentosFinanceiros(helper, caso.filtro);
        EXPECT_EQ(static_cast<int>(linhas.size()), caso.linhas);
        Currency total;
        for (const auto& l : linhas) total += l.vlRateio;
        EXPECT_EQ(total, c(caso.total));
        // Only the order in time is required. Equal moments are allowed, as the two lines of F1's
        // entry share theirs.
        for (std::size_t i = 1; i < linhas.size(); ++i) EXPECT_LE(linhas[i - 1].dhMovto, linhas[i].dhMovto);
    }
    // 131.00 + 50.00 + 30.00 + 25.00 + 12.34 = 248.34. The entry of 7.77 is absent from both sides
    // because it has no apportionment line.
    EXPECT_EQ(c(24834), soma(QStringLiteral("select sum(r.VL_RATEIO) from FIN_MOVTO_RATEIO r join FIN_MOVTO m on m.ID = "
                                            "r.FIN_MOVTO_ID where m.DH_MOVTO >= :I and m.DH_MOVTO < :F"),
                             {{QStringLiteral("I"), D.startOfDay()}, {QStringLiteral("F"), D.addDays(2).startOfDay()}}));
    const auto carlosLinhas = rel::lancamentosFinanceiros(helper, {periodo(), {}, carlos});
    // Has to pass before front() is used, which is undefined on an empty vector.
    ASSERT_FALSE(carlosLinhas.empty());
    EXPECT_EQ(carlosLinhas.front().nmEntidade, QStringLiteral("Carlos"));
    EXPECT_EQ(carlosLinhas.front().nmLogin, QStringLiteral("ana"));
    EXPECT_EQ(carlosLinhas.front().dePlConta, QStringLiteral("Est. rotativo"));
}

TEST_F(RelatoriosAdmTest, CredentialedPersonsByLastAccess)
{
    // Stands for an unset date in the table. It must stay different from the offsets in use, -1
    // and 0.
    constexpr int kSem = 99;  // no date given
    // Either date leaves out a person without an access, so Daniela appears only when no date is
    // set. "Until" covers the whole day: Carlos came in at 09:00 on D and is found with an end
    // date of D.
    const struct {
        const char* nome;
        bool daniela;
        int deDias;   // days from D, or kSem
        int ateDias;
        std::vector<const char*> nomes;
    } casos[] = {
        {"everyone", false, kSem, kSem, {"Carlos", "Daniela", "Eva"}},
        {"from: never accessed left out", false, 0, kSem, {"Carlos"}},
        {"until the day before", false, kSem, -1, {"Eva"}},
        {"until the day itself", false, kSem, 0, {"Carlos", "Eva"}},
        {"person", true, kSem, kSem, {"Daniela"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Begins with nothing set, and just the fields the case names are filled in, so an unset
        // field is tested as no filter.
        rel::TFiltroCredenciados filtro;
        if (caso.daniela) filtro.pessoa = daniela;
        if (caso.deDias != kSem) filtro.ultimoAcessoDe = D.addDays(caso.deDias);
        if (caso.ateDias != kSem) filtro.ultimoAcessoAte = D.addDays(caso.ateDias);
        QStringList obtidos;
        for (const auto& l : rel::credenciados(helper, filtro)) obtidos << l.nmEntidade;
        QStringList esperados;
        for (const char* n : caso.nomes) esperados << QString::fromUtf8(n);
        // Compares the lists in order, so the names also have to come sorted.
        EXPECT_EQ(obtidos, esperados);
    }
    const auto todos = rel::credenciados(helper, {});
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(todos[0].vlContrato, c(15000));
    EXPECT_EQ(todos[0].dhUltAcesso, em(0, 9, 0));
    // Daniela's null access must arrive as an invalid date and not as some default day.
    EXPECT_FALSE(todos[1].dhUltAcesso.isValid());
    EXPECT_EQ(todos[0].nuAcessosSimultaneos.asInteger(), 2);
}

TEST_F(RelatoriosAdmTest, PayingCustomersSummedPerBillingFirst)
{
    const auto linhas = rel::pagantesDoPeriodo(helper, periodo());
    // Only billings with a contract count, so F3 adds no third line; the unpaid F5 must not raise
    // Carlos's figures either.
    ASSERT_EQ(linhas.size(), 2u);
    // Carlos: one billing with two items and one entry of 131,00; Daniela: one item, two entries.
    EXPECT_EQ(linhas[0].nmPessoa, QStringLiteral("Carlos"));
    // Quantities 1 + 2. Joined directly, F1's two items would double its entry to 262.00, and F2's
    // two entries would turn one item into two; summing each side per billing first avoids both.
    EXPECT_EQ(linhas[0].qtTotal, Currency::fromInt(3));
    EXPECT_EQ(linhas[0].vlTotal, c(13100));
    EXPECT_EQ(linhas[1].nmPessoa, QStringLiteral("Daniela"));
    EXPECT_EQ(linhas[1].qtTotal, Currency::fromInt(1));
    EXPECT_EQ(linhas[1].vlTotal, c(8000));
    // The entries are picked with "in", so one linked to several billings would still be added
    // once. The result is 131.00 + 80.00 = 211.00.
    EXPECT_EQ(linhas[0].vlTotal + linhas[1].vlTotal,
              soma(QStringLiteral("select sum(m.VL_MOVTO) from FIN_MOVTO m where m.ID in (select mf.FIN_MOVTO_ID from "
                                  "FAT_MOVTO_FIN mf join FAT_MOVTO f on f.ID = mf.FAT_MOVTO_ID where f.FAT_CONTRATO_ID "
                                  "is not null and f.DH_MOVTO >= :I and f.DH_MOVTO < :F)"),
                   {{QStringLiteral("I"), D.startOfDay()}, {QStringLiteral("F"), D.addDays(2).startOfDay()}}));
}

TEST_F(RelatoriosAdmTest, FilterListsAndReportVariables)
{
    // Reduces the options to their texts, as the ids behind them are not compared here.
    const auto textos = [](const std::vector<rel::TOpcaoFiltro>& l) {
        QStringList t;
        for (const auto& o : l) t << o.texto;
        return t;
    };
    EXPECT_TRUE(textos(rel::listaOperadores(helper)).contains(QStringLiteral("ana")));
    // An exact list is possible because the fixture creates these three persons; the other lists
    // are only searched for one known text.
    EXPECT_EQ(textos(rel::listaCredenciados(helper)),
              (QStringList{QStringLiteral("Carlos"), QStringLiteral("Daniela"), QStringLiteral("Eva")}));
    EXPECT_TRUE(textos(rel::listaPlanoContas(helper)).contains(QStringLiteral("1.1.4 - Est. rotativo")));
    const auto produtos = rel::listaProdutos(helper);
    EXPECT_TRUE(textos(produtos).contains(QStringLiteral("Lavagem")));
    // Names the company row whose handle the seeded stays carry, so that the lookup has a known
    // value to return.
    executar(QStringLiteral("update EMPRESA set NM_EMPRESA = 'Garagem Central' where HANDLE25 = 'i000000000000000000000001'"));
    EXPECT_EQ(rel::empresaRelatorio(helper), QStringLiteral("Garagem Central"));
    // The part between "(V-" and the closing bracket is left open, so a new version number does
    // not break the test.
    EXPECT_TRUE(rel::nomeSistemaRelatorio(QStringLiteral("Quadrivo")).startsWith(QStringLiteral("Quadrivo(V-")));
    EXPECT_TRUE(rel::nomeSistemaRelatorio(QStringLiteral("Quadrivo")).endsWith(u')'));
}

}  // namespace
