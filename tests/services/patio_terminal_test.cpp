/*
 * Checks the patio list, the release of settled vehicles, the day monitor and the ticket reading
 * against rows stored in the database. Tests write movements into VORAN_MOVTO through the fixture,
 * then call the service and compare its answer with the expected rows. The query objects hold the
 * result of their last query, so atualizar or consultar has to run before their rows are read and
 * again after the table changes. The release tests also read the exit time straight from the
 * table, so that the stored state is checked apart from the returned answer.
 */
#include "services/un_PatioTerminal.h"
#include "tests/services/acesso_fixture.h"

#include <atomic>
#include <barrier>
#include <set>
#include <thread>
#include <tuple>

namespace {

using namespace qv::terminal;

// Default key for both the situation and the category of a movement. The release tests rely on it
// being a different situation from kSituacaoBaixado.
const QString kAberto = QStringLiteral("i000000000000000000000001");

class PatioTerminalTest : public qv::test::AcessoTest {
protected:
    // gtest builds a new fixture object for each test, so the movement table starts empty every
    // time. The tests compare whole lists and exact counts, and a vehicle left inside by an
    // earlier test would break them.
    PatioTerminalTest() { executar(QStringLiteral("delete from VORAN_MOVTO")); }

    // One movement row to insert. The defaults describe a casual vehicle still inside: entry on
    // 2026-03-04 at 10:00, no exit, open, status 0, and no card or contract. A test changes just
    // the fields that make its case, and the optionals left empty are stored as null.
    struct Movto {
        explicit Movto(QString p, QDateTime e = QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0)),
                       std::optional<QDateTime> s = std::nullopt)
            : placa(std::move(p)), entrada(std::move(e)), saida(std::move(s))
        {
        }
        QString placa;
        QDateTime entrada;
        std::optional<QDateTime> saida;
        QString situacao = kAberto;
        // The patio test stores 1 here for a cancelled movement and expects that row to be left
        // out.
        int status = 0;
        std::optional<QString> cartao;
        std::optional<std::int64_t> contrato;
        std::optional<std::int64_t> link;
        // Holds the text HANDLE25 of the contract vehicle, unlike contrato and link, which hold
        // numeric ids.
        std::optional<QString> contratoVeiculo;
        std::optional<std::int64_t> modelo;
        std::optional<std::int64_t> cor;
        // Filled by default. The ticket test replaces it with the key of a product it creates, or
        // clears it to get a movement without a price table.
        std::optional<QString> categoria = kAberto;
    };

    // Stores the movement and returns its HANDLE25. The key is generated before the insert so that
    // it can be handed back, while the numeric ID is drawn inside the statement. The observation
    // is built from the plate, so TKT0001 gets "OBS TKT0001", which the ticket test expects.
    static QString inserir(const Movto& m)
    {
        const QString handle = db().getGenerator(QStringLiteral("VORAN_MOVTO"));
        // Generic because the optionals hold texts, dates and integers. An empty one becomes a
        // default Value, bound as null.
        const auto opcional = [](const auto& v) { return v ? qv::fb::Value(*v) : qv::fb::Value(); };
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, DH_SAIDA, "
                                "FK_SITUACAO, FL_STATUS, FK_EMPRESA, FAT_CONTRATO_ID, ACS_CRED_SMARTCARD_ID, "
                                "FK_CONTRATO_VEICULO, GEN_MARCA_MODELO_ID, GEN_COR_ID, FK_CATEGORIA, TX_OBSERVACAO) "
                                "values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), :PLACA, :CARTAO, :ENTRADA, :SAIDA, :SIT, "
                                ":STATUS, 'i000000000000000000000001', :CONTRATO, :LINK, :CV, :MODELO, :COR, :CAT, "
                                "'OBS ' || :PLACA)"),
                 {{QStringLiteral("H"), handle},
                  {QStringLiteral("PLACA"), m.placa},
                  {QStringLiteral("CARTAO"), opcional(m.cartao)},
                  {QStringLiteral("ENTRADA"), m.entrada},
                  {QStringLiteral("SAIDA"), opcional(m.saida)},
                  {QStringLiteral("SIT"), m.situacao},
                  {QStringLiteral("STATUS"), m.status},
                  {QStringLiteral("CONTRATO"), opcional(m.contrato)},
                  {QStringLiteral("LINK"), opcional(m.link)},
                  {QStringLiteral("CV"), opcional(m.contratoVeiculo)},
                  {QStringLiteral("MODELO"), opcional(m.modelo)},
                  {QStringLiteral("COR"), opcional(m.cor)},
                  {QStringLiteral("CAT"), opcional(m.categoria)}});
        return handle;
    }

    // The row of the plate in the dataset; -1 when missing.
    static int linhaDa(const qv::fb::DataSet& d, const QString& placa)
    {
        // Stops at the first match, so a plate listed twice goes unnoticed here. Callers assert
        // that the result is not negative before using it as a row index.
        for (int i = 0; i < d.recordCount(); ++i)
            if (d.displayText(i, d.fieldIndex(QStringLiteral("DE_PLACA"))) == placa) return i;
        return -1;
    }

    // Reads the stored exit time without going through the patio query. The value is null for a
    // vehicle still inside, and the release test expects null for an unknown key too.
    static qv::fb::Value saidaDe(const QString& handle)
    {
        return valor(QStringLiteral("select DH_SAIDA from VORAN_MOVTO where HANDLE25 = :H"), {{QStringLiteral("H"), handle}});
    }

    // A contract vehicle's HANDLE25 for the plate.
    static QString veiculoDoContrato(std::int64_t contrato, const QString& placa)
    {
        // The key is read back by plate alone, so a plate must be used for one contract vehicle
        // only, as CTR0001 and CTR0009 are.
        novoVeiculo(contrato, placa, 1);
        return valor(QStringLiteral("select HANDLE25 from VORAN_CONTRATO_VEICULO where DE_PLACA = :P"),
                     {{QStringLiteral("P"), placa}})
            .asString();
    }

    // Creates a make, a model of that make and a colour, and returns the ids of the last two. The
    // make needs no id in the movement because it is reached through the model, whose row refers
    // to it and is therefore inserted after it.
    static std::tuple<std::int64_t, std::int64_t> novoModeloECor()
    {
        const std::int64_t marca = gerar("GEN_GEN_MARCA_ID");
        const std::int64_t modelo = gerar("GEN_GEN_MARCA_MODELO_ID");
        const std::int64_t cor = gerar("GEN_GEN_COR_ID");
        executar(QStringLiteral("insert into GEN_MARCA (ID, NM_MARCA, FL_STATUS) values (:ID, 'MARCA X', 0)"),
                 {{QStringLiteral("ID"), marca}});
        executar(QStringLiteral("insert into GEN_MARCA_MODELO (ID, NM_MODELO, GEN_MARCA_ID, FL_STATUS) "
                                "values (:ID, 'MODELO Y', :M, 0)"),
                 {{QStringLiteral("ID"), modelo}, {QStringLiteral("M"), marca}});
        executar(QStringLiteral("insert into GEN_COR (ID, NM_COR, FL_STATUS) values (:ID, 'AZUL', 0)"),
                 {{QStringLiteral("ID"), cor}});
        return {modelo, cor};
    }
};

// Casual vehicles, card holders of an active contract on an active link, and contract
// vehicles known by their plate, while they are inside.
TEST_F(PatioTerminalTest, PatioListsTheThreeKindsStillInside)
{
    const qv::test::CartaoSemeado ativo = novoCartaoCredenciado({qv::test::Pessoa{}});
    // Gives a second contract and link whose vehicle, CRD0002, must stay out of the list, although
    // its movement is open and without exit like that of CRD0001.
    const qv::test::CartaoSemeado linkInativo = novoCartaoCredenciado({qv::test::Pessoa{1, -30, std::nullopt, 2}});
    const QString pessoa = QStringLiteral("PESSOA ") + ativo.numero;
    // This vehicle belongs to the same contract as the active card, which is why CRD0001 and
    // CTR0001 are both expected under the same person's name.
    const QString cv = veiculoDoContrato(ativo.contratos[0], QStringLiteral("CTR0001"));
    const auto [modelo, cor] = novoModeloECor();
    const QDateTime saiu(QDate(2026, 3, 4), QTime(11, 0, 0));

    Movto casual{QStringLiteral("ROT0001")};
    casual.modelo = modelo;
    casual.cor = cor;
    Movto casualSaiu{QStringLiteral("ROT0002")};
    casualSaiu.saida = saiu;
    Movto casualCancelado{QStringLiteral("ROT0003")};
    casualCancelado.status = 1;
    Movto cartao{QStringLiteral("CRD0001")};
    cartao.cartao = ativo.numero;
    cartao.contrato = ativo.contratos[0];
    cartao.link = ativo.links[0];
    Movto cartaoInativo{QStringLiteral("CRD0002")};
    cartaoInativo.contrato = linkInativo.contratos[0];
    cartaoInativo.link = linkInativo.links[0];
    // Copied from the listed card movement so that, apart from the plate, the exit time is the one
    // difference that can keep it out.
    Movto cartaoSaiu = cartao;
    cartaoSaiu.placa = QStringLiteral("CRD0003");
    cartaoSaiu.saida = saiu;
    Movto placa{QStringLiteral("CTR0001")};
    placa.contratoVeiculo = cv;
    // Points to the same contract vehicle as CTR0001 but carries a card number with no contract or
    // link id. It fits none of the three kinds and must not be listed.
    Movto placaComCartao{QStringLiteral("CTR0002")};
    placaComCartao.contratoVeiculo = cv;
    placaComCartao.cartao = QStringLiteral("123");
    for (const Movto& m : {casual, casualSaiu, casualCancelado, cartao, cartaoInativo, cartaoSaiu, placa, placaComCartao})
        inserir(m);

    TConsultaPatio patio(db());
    patio.atualizar();
    const qv::fb::DataSet& d = patio.dataSet();
    // A set ignores row order and would hide a repeated row; the record count after the reload and
    // the next test cover repetition.
    std::set<std::tuple<QString, QString, QString>> vistos;
    for (int i = 0; i < d.recordCount(); ++i)
        vistos.insert({d.displayText(i, d.fieldIndex(QStringLiteral("DE_PLACA"))),
                       d.displayText(i, d.fieldIndex(QStringLiteral("NM_CATEROGIA"))),
                       d.displayText(i, d.fieldIndex(QStringLiteral("NM_ENTIDADE")))});
    const std::set<std::tuple<QString, QString, QString>> esperados{
        {QStringLiteral("ROT0001"), QStringLiteral("Rotativo"), QString()},
        {QStringLiteral("CRD0001"), QStringLiteral("Credenciado"), pessoa},
        {QStringLiteral("CTR0001"), QStringLiteral("Credenciado"), pessoa},
    };
    EXPECT_EQ(vistos, esperados);
    const int rotativo = linhaDa(d, QStringLiteral("ROT0001"));
    // Stops the test here when the plate is missing, since -1 would otherwise be used as a row
    // index below.
    ASSERT_GE(rotativo, 0);
    EXPECT_EQ(d.displayText(rotativo, d.fieldIndex(QStringLiteral("NM_MARCA"))), QStringLiteral("MARCA X"));
    EXPECT_EQ(d.displayText(rotativo, d.fieldIndex(QStringLiteral("NM_MODELO"))), QStringLiteral("MODELO Y"));
    EXPECT_EQ(d.displayText(rotativo, d.fieldIndex(QStringLiteral("NM_COR"))), QStringLiteral("AZUL"));

    // A reload sees what changed since.
    Movto novo{QStringLiteral("ROT0004")};
    inserir(novo);
    patio.atualizar();
    // The three vehicles expected above plus ROT0004. Being a count of rows, it would also expose
    // a vehicle listed twice.
    EXPECT_EQ(patio.dataSet().recordCount(), 4);
}

// A car is one row of the patio whatever the number of people credentialed on its contract,
// and a card holder's car also known by its contract vehicle's plate is listed once.
TEST_F(PatioTerminalTest, PatioListsEachVehicleOnce)
{
    const qv::test::CartaoSemeado ativo = novoCartaoCredenciado({qv::test::Pessoa{}});
    // Credentials two more people on the card's contract. A query that joined the contract to its
    // people without narrowing them would repeat the contract's vehicles once per person.
    for (int i = 0; i < 2; ++i)
        executar(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID, DT_INICIO, "
                                "NU_ACESSOSSIMULTANEOS, DH_CRIADO, GEN_SITUACAO_ID) values (gen_id(GEN_ACS_CREDENCIADO_ID, 1), "
                                ":PESSOA, :CONTRATO, 1, current_date, 1, current_timestamp, 1)"),
                 {{QStringLiteral("PESSOA"), novaEntidade(QStringLiteral("OUTRA PESSOA %1").arg(i))},
                  {QStringLiteral("CONTRATO"), ativo.contratos[0]}});
    const QString cv = veiculoDoContrato(ativo.contratos[0], QStringLiteral("CTR0009"));

    Movto cartao{QStringLiteral("CRD0009")};
    cartao.cartao = ativo.numero;
    cartao.contrato = ativo.contratos[0];
    cartao.link = ativo.links[0];
    // Satisfies two kinds at once, with a contract and link as well as a contract vehicle, so it
    // would appear twice if the kinds were simply added together.
    Movto cartaoEPlaca{QStringLiteral("CTR0009")};
    cartaoEPlaca.contrato = ativo.contratos[0];
    cartaoEPlaca.link = ativo.links[0];
    cartaoEPlaca.contratoVeiculo = cv;
    for (const Movto& m : {cartao, cartaoEPlaca, Movto{QStringLiteral("ROT0009")}}) inserir(m);

    TConsultaPatio patio(db());
    patio.atualizar();
    const qv::fb::DataSet& d = patio.dataSet();
    // A multiset keeps repeated plates, so a vehicle listed twice makes the comparison fail where
    // a set would let it pass.
    std::multiset<QString> placas;
    for (int i = 0; i < d.recordCount(); ++i) placas.insert(d.displayText(i, d.fieldIndex(QStringLiteral("DE_PLACA"))));
    EXPECT_EQ(placas, (std::multiset<QString>{QStringLiteral("CRD0009"), QStringLiteral("CTR0009"), QStringLiteral("ROT0009")}));
}

// The release button: a settled movement without exit, and only when settlements leave the
// exit time to the patio.
TEST_F(PatioTerminalTest, ReleaseAllowedOnlyForASettledVehicleInside)
{
    Movto baixado{QStringLiteral("BXA0001")};
    baixado.situacao = kSituacaoBaixado;
    Movto aberto{QStringLiteral("ABT0001")};
    inserir(baixado);
    inserir(aberto);
    TConsultaPatio patio(db());
    patio.atualizar();
    const qv::fb::DataSet& d = patio.dataSet();
    struct Caso {
        QString placa;
        bool registraSaidaBaixa;
        bool pode;
    };
    // The settled vehicle is tried with both settings: it can be released when settlement does not
    // register the exit, and cannot when it does. The open vehicle is refused even with the
    // setting that allows release.
    for (const Caso& c : {Caso{QStringLiteral("BXA0001"), false, true}, Caso{QStringLiteral("BXA0001"), true, false},
                          Caso{QStringLiteral("ABT0001"), false, false}}) {
        SCOPED_TRACE(c.placa.toStdString() + (c.registraSaidaBaixa ? " registering at settlement" : ""));
        const int linha = linhaDa(d, c.placa);
        ASSERT_GE(linha, 0);
        EXPECT_EQ(patio.podeLiberar(linha, c.registraSaidaBaixa), c.pode);
    }
    // Row numbers outside the list answer no: -1, and the record count itself, which is one past
    // the last row.
    EXPECT_FALSE(patio.podeLiberar(-1, false));
    EXPECT_FALSE(patio.podeLiberar(d.recordCount(), false));
}

// Two terminals releasing one settled vehicle: one exit time written and one gate opened.
TEST_F(PatioTerminalTest, TwoTerminalsReleasingOneVehicleOpenTheGateOnce)
{
    Movto baixado{QStringLiteral("BXA0002")};
    baixado.situacao = kSituacaoBaixado;
    const QString handle = inserir(baixado);
    // Plays the second terminal, with a database connection of its own, while db() plays the
    // first.
    auto helperB = std::make_unique<TDBFuncoesFIB>([](const QString&) {}, [] { return QStringLiteral("100000000000000"); });
    helperB->setDatabase(std::shared_ptr<qv::fb::Database>(outraConexao()));

    int cancelas = 0;
    // Counts the calls in place of opening a gate, so the test can tell how many times a release
    // went through.
    const auto abrir = [&cancelas] { ++cancelas; };
    EXPECT_TRUE(registrarSaidaLiberada(*helperB, handle, abrir));
    const qv::fb::Value saida = saidaDe(handle);
    ASSERT_FALSE(saida.isNull());
    // The first release must already be committed to be seen from this other connection, which
    // then answers no and does not call abrir.
    EXPECT_FALSE(registrarSaidaLiberada(db(), handle, abrir));
    EXPECT_EQ(cancelas, 1);
    // An unchanged time shows that the refused release did not write over the first one.
    EXPECT_EQ(saidaDe(handle).asDateTime(), saida.asDateTime());

    // At the same moment: whichever loses changes nothing, answering no or failing.
    baixado.placa = QStringLiteral("BXA0003");
    const QString corrida = inserir(baixado);
    // Holds both threads until the two have arrived, so that the releases start together. Which
    // one wins stays open, and the checks after the joins do not depend on it.
    std::barrier largada(2);
    // Atomic because the callback runs on whichever thread wins the release.
    std::atomic<int> gates{0};
    const auto liberar = [&](TDBFuncoesFIB& helper) {
        largada.arrive_and_wait();
        // Losing by an exception is an accepted outcome, and one that escaped a thread's function
        // would end the whole test program.
        try {
            registrarSaidaLiberada(helper, corrida, [&gates] { ++gates; });
        } catch (const std::exception&) {
            // The other terminal held the row.
        }
    };
    std::thread ta([&] { liberar(db()); });
    std::thread tb([&] { liberar(*helperB); });
    ta.join();
    tb.join();
    EXPECT_EQ(gates.load(), 1);
    EXPECT_FALSE(saidaDe(corrida).isNull());
}

// Refusal has three parts to check: the answer is no, the stored exit time stays as it was, and
// the gate callback is not called.
TEST_F(PatioTerminalTest, ReleaseOfAMovementThatIsNotSettledAndInsideChangesNothing)
{
    const QDateTime saiu(QDate(2026, 3, 4), QTime(11, 0, 0));
    Movto aberto{QStringLiteral("NBX0001")};
    Movto jaSaiu{QStringLiteral("NBX0002")};
    jaSaiu.situacao = kSituacaoBaixado;
    jaSaiu.saida = saiu;
    struct Caso {
        const char* nome;
        QString handle;
        // The exit time expected after the attempt, which is the one stored before it; null where
        // there was none.
        qv::fb::Value saida;
    };
    const Caso casos[] = {
        {"open, not settled", inserir(aberto), {}},
        {"settled and gone", inserir(jaSaiu), saiu},
        {"unknown key", QStringLiteral("i99999999999999999999999X"), {}},
    };
    int cancelas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_FALSE(registrarSaidaLiberada(db(), c.handle, [&cancelas] { ++cancelas; }));
        const qv::fb::Value agora = saidaDe(c.handle);
        // Nullness is compared first, and the times only where one is expected, so no date is read
        // from a null value.
        EXPECT_EQ(agora.isNull(), c.saida.isNull());
        if (!c.saida.isNull()) {
            EXPECT_EQ(agora.asDateTime(), c.saida.asDateTime());
        }
    }
    EXPECT_EQ(cancelas, 0);
}

// The monitor's day: entered on it, or entered before and left on it; the filters apply to
// both.
TEST_F(PatioTerminalTest, MonitorSelectsTheMovementsOfTheDay)
{
    const QDate dia(2026, 3, 4);
    const auto dh = [](QDate d, int h) { return QDateTime(d, QTime(h, 0, 0)); };
    const struct {
        const char* placa;
        QDateTime entrada;
        std::optional<QDateTime> saida;
    } movtos[] = {
        {"DIA0001", dh(dia, 9), std::nullopt},                      // entered, inside
        {"DIA0002", dh(dia, 8), dh(dia, 10)},                       // entered and left
        {"ANT0001", dh(dia.addDays(-1), 20), dh(dia, 7)},           // entered before, left on the day
        {"ANT0002", dh(dia.addDays(-1), 8), dh(dia.addDays(-1), 9)},  // the day before only
        {"ANT0003", dh(dia.addDays(-1), 8), std::nullopt},           // entered before, still inside
        {"POS0001", dh(dia.addDays(1), 8), std::nullopt},            // the day after
        {"MEIA0001", dh(dia, 0), dh(dia, 1)},                         // entered at the day's first instant
        {"FIM0001", dh(dia.addDays(-1), 22), QDateTime(dia, QTime(23, 59, 59))},  // left at its last second
        {"LIM0001", dh(dia.addDays(-1), 21), dh(dia.addDays(1), 0)},  // left at the next day's first instant
    };
    for (const auto& m : movtos) {
        Movto x{QLatin1String(m.placa), m.entrada, m.saida};
        inserir(x);
    }
    struct Caso {
        TFiltroMonitor filtro;
        QStringList placas;  // by entry time
    };
    // Entry order puts ANT0001 (20:00 the day before) first, then FIM0001 (22:00), MEIA0001
    // (00:00), DIA0002 (08:00) and DIA0001 (09:00). The day includes its first instant and ends
    // before the next one's, so LIM0001, which left at that midnight, is out. ANT0003 is out too,
    // having neither entered nor left on the day. The filters split the five rows into the one
    // without an exit and the four with one.
    const Caso casos[] = {
        {TFiltroMonitor::Todos, {QStringLiteral("ANT0001"), QStringLiteral("FIM0001"), QStringLiteral("MEIA0001"),
                                 QStringLiteral("DIA0002"), QStringLiteral("DIA0001")}},
        {TFiltroMonitor::SomenteComEntrada, {QStringLiteral("DIA0001")}},
        {TFiltroMonitor::SomenteComSaida, {QStringLiteral("ANT0001"), QStringLiteral("FIM0001"), QStringLiteral("MEIA0001"),
                                           QStringLiteral("DIA0002")}},
    };
    // One object serves all the filters, so a query that added to the previous result instead of
    // replacing it would fail the second case.
    TConsultaMonitor monitor(db());
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.filtro));
        monitor.consultar(dia, c.filtro);
        QStringList placas;
        for (const TMovimentoMonitor& m : monitor.movimentos()) placas << m.dePlaca;
        EXPECT_EQ(placas, c.placas);
    }
    // Queried again because the loop ended on the filter for vehicles with an exit.
    monitor.consultar(dia, TFiltroMonitor::Todos);
    const std::vector<TMovimentoMonitor> todos = monitor.movimentos();
    ASSERT_EQ(todos.size(), 5u);
    // Entry order makes the first row ANT0001, which left at 07:00, and the fifth DIA0001, which
    // is still inside.
    EXPECT_EQ(todos[0].dhSaida, std::optional<QDateTime>(dh(dia, 7)));
    EXPECT_FALSE(todos[4].dhSaida.has_value());
}

TEST_F(PatioTerminalTest, TicketReprintAndPatioListRead)
{
    const auto [modelo, cor] = novoModeloECor();
    QString produto;
    // Fills produto with the key of a new product, used below as the movement's category and the
    // source of the price table name on the ticket.
    novoProduto(produto);
    Movto m{QStringLiteral("TKT0001")};
    m.cartao = QStringLiteral("990000000123");
    m.modelo = modelo;
    m.cor = cor;
    m.categoria = produto;
    const QString handle = inserir(m);
    // Enters at 09:00, an hour before TKT0001, but is inserted after it, so the list order checked
    // below must come from the entry time and not from the order of insertion.
    Movto semTabela{QStringLiteral("TKT0002"), QDateTime(QDate(2026, 3, 4), QTime(9, 0, 0))};
    semTabela.categoria = std::nullopt;
    const QString semTabelaHandle = inserir(semTabela);
    Movto saiu{QStringLiteral("TKT0003")};
    saiu.saida = QDateTime(QDate(2026, 3, 4), QTime(12, 0, 0));
    inserir(saiu);

    const std::optional<TTicketPatio> t = lerTicketPatio(db(), handle);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->handle25, handle);
    EXPECT_EQ(t->dePlaca, QStringLiteral("TKT0001"));
    EXPECT_EQ(t->nuSmartcard, QStringLiteral("990000000123"));
    EXPECT_EQ(t->dhEntrada, m.entrada);
    EXPECT_EQ(t->txObservacao, QStringLiteral("OBS TKT0001"));
    EXPECT_EQ(t->deTabelaPreco, QStringLiteral("TABELA TESTE"));
    EXPECT_EQ(t->nmMarca, QStringLiteral("MARCA X"));
    EXPECT_EQ(t->nmModelo, QStringLiteral("MODELO Y"));
    EXPECT_EQ(t->nmCor, QStringLiteral("AZUL"));
    // Without a category there is no price table and no ticket is returned, yet the same vehicle
    // still appears in the patio list below.
    EXPECT_FALSE(lerTicketPatio(db(), semTabelaHandle));

    const std::vector<TVeiculoPatio> lista = lerVeiculosPatio(db());
    // TKT0003 has an exit time and is left out. The assertion guards the indexing that follows.
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].dePlaca, QStringLiteral("TKT0002"));
    EXPECT_EQ(lista[1].dePlaca, QStringLiteral("TKT0001"));
    EXPECT_EQ(lista[1].txObservacao, QStringLiteral("OBS TKT0001"));
}

}  // namespace
