/*
 * Checks the access sub-steps of schema version 1.3 by running them on test databases and reading
 * back rows, columns, keys and counters. A database is brought to the state before those
 * sub-steps, filled with old-style data by plain SQL, and then handed to TUp_1_3_acesso, whose
 * execute() runs what VERSAODB does not yet record. Deleting a record is therefore how a test
 * makes a sub-step run again. The migration fixture does this once for a group of tests that share
 * its database, while the other tests build their own. Expected values are traced by hand, except
 * for the parameter text, which is also compared with what the Henry 8X set writes.
 */
#include "platform/fb/error.h"
#include "schema/un_QVFBuildDataBase.h"
#include "schema/un_ZTKBuildDataBase.h"
#include "schema/un_up_1_3_acesso.h"
#include "services/un_QVPEquipParams_Henry8X.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/schema_model.h"
#include "tests/support/schema_reference.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using qv::fb::Value;
using qv::test::SchemaDatabase;
using Equip = TUp_1_3_acesso::TEquipamentoAntigo;

// An installation whose key prefix is not the default one, so that a counter row written
// for the default prefix would be of no use to it.
const QString kPrefixoInstalacao = QStringLiteral("200000000000000");

// Builds a 25-character key as the HANDLE25 columns hold it: the 15 characters of the prefix and
// the counter padded with zeros to 10 digits, so chave(11) ends in 0000000011.
QString chave(int contador)
{
    // The padding does not cut, so a counter of more than 10 digits would make the key longer than
    // 25 characters.
    return kPrefixoInstalacao + QString::number(contador).rightJustified(10, QLatin1Char('0'));
}

// The sub-steps of version 1.3 that run before these.
const QStringList kPassosAnteriores = {
    QStringLiteral("1.3.0.0"),   QStringLiteral("1.3.0.0-1"), QStringLiteral("1.3.0.0-2"), QStringLiteral("1.3.0.0-3"),
    QStringLiteral("1.3.0.0-4"), QStringLiteral("1.3.0.0-5"), QStringLiteral("1.3.1.0"),   QStringLiteral("1.3.1.0-1"),
    QStringLiteral("1.3.1.0-2"), QStringLiteral("1.3.1.1-0"), QStringLiteral("1.3.1.3-0")};

// A database as a release at step 1.2.7.3 left it: a start with every step of version 1.3
// recorded by hand, then the records of the access sub-steps taken away again.
void construirAte_1_2_7_3(SchemaDatabase& db)
{
    // Both builds run before the inserts, which need the VERSAODB table in place.
    TZTK_BuildDataBase(db.ctx()).Build();
    TQVF_BuildDataBase(db.ctx()).Build();
    // Recording the steps before construir() makes the start take them as done, so what they would
    // have created is absent and a test that needs it has to lay it down itself.
    for (const QString& versao : kPassosAnteriores + TUp_1_3_acesso::versoes()) {
        db.exec(QStringLiteral("insert into VERSAODB (NU_VERSAODB) values ('%1')").arg(versao));
    }
    db.construir();
    // The records of the earlier sub-steps stay, so a later execute() finds just the access
    // sub-steps open and does not meet the ones before them.
    for (const QString& versao : TUp_1_3_acesso::versoes()) {
        db.exec(QStringLiteral("delete from VERSAODB where NU_VERSAODB = '%1'").arg(versao));
    }
}

// The schema context of the test database with the installation's own key prefix.
TSchemaContext contextoInstalacao(SchemaDatabase& db)
{
    // The generator is replaced in a copy, so db.ctx() itself goes on giving the default prefix.
    // Tests that look at counters or keys must run the sub-steps with this context.
    TSchemaContext ctx = db.ctx();
    ctx.idGenerator = [] { return kPrefixoInstalacao; };
    return ctx;
}

// Keeps null apart from zero, so that a comparison with std::nullopt tells a missing link from a
// link to record 0.
std::optional<qint64> inteiroOuNada(const Value& v)
{
    // The explicit optional type gives both branches a common type; std::nullopt and a bare qint64
    // have none.
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.asInt64());
}

// Parameter text ---------------------------------------------------------------------------

const QString kCabecalho = QStringLiteral("nm_param\tvl_param\r\n");

// What the Henry 8X parameter set itself makes of the old columns: a new set, the
// properties assigned in order until one cannot be.
QString textoDoConjunto(const Equip& e)
{
    // The set is created anew on each call, so a property that is not reached keeps its default
    // and cannot carry a value over from an earlier case.
    qv::TQVPEquipParams_Henry8X conjunto;
    // Turns a null number into an exception, so that a missing column ends the assignments just as
    // an unreadable one does, instead of passing on as some number.
    const auto numero = [](const Value& v) {
        if (v.isNull()) throw std::runtime_error("no number");
        return v.asInteger();
    };
    // The order of these calls is part of the expected result. With a null port, the mode, the
    // service port and the address are already set, while the dispenser kind and both readers keep
    // their defaults even though their columns hold values.
    try {
        // The old column counts modes from 0 and the parameter from 1: an old 0 becomes 1 and an
        // old 2 becomes 3.
        conjunto.setModoTrabalho(numero(e.modoTrabalho) + 1);
        conjunto.setPortaServico(numero(e.portaServico));
        // The address does not pass through the null check, so a null one is assigned as an empty
        // text and the assignments after it still take place.
        conjunto.setIPEquipamento(e.ipEquipamento.asString());
        conjunto.setPorta(numero(e.porta));
        conjunto.setTipoExpedidorAcesso(numero(e.tipoLeitorAcesso));
        conjunto.setNumLeitoraAcesso(numero(e.leitoraAcesso));
        conjunto.setNumLeitoraCredenciado(numero(e.leitoraCredenciado));
    } catch (const std::exception&) {
        // The set keeps what it took before.
    }
    return conjunto.Params();
}

// Each case is checked twice: the text must match, byte for byte, what the set itself produces,
// and a set loaded with that text must read the values written out in the table. The second check
// does not depend on textoDoConjunto, so a slip common to both texts would still show.
TEST(EquipmentParameterText, IsTheTextTheHenrySetWritesAndReadsBack)
{
    struct Caso {
        const char* nome;
        // The initializers follow the order in which the columns are assigned: work mode, service
        // port, address, port, dispenser kind, access reader, credentialed reader.
        Equip antigo;
        // What a Henry 8X set loaded with the text reads.
        int modo, portaServico;
        QString ip;
        int porta, expedidor, leitoraAcesso, leitoraCredenciado;
    };
    const QString ip = QStringLiteral("192.168.0.200");
    const Caso casos[] = {
        {"every column", {0, 6000, ip, 3000, 2, 1, 2}, 1, 6000, ip, 3000, 2, 1, 2},
        {"no port: the rest keep the defaults", {0, 6000, ip, nullptr, 2, 1, 2}, 1, 6000, ip, 3000, 2, 3, 3},
        {"no work mode: nothing is taken", {nullptr, 7000, "10.0.0.9", 4000, 0, 1, 1}, 1, 6000, ip, 3000, 2, 3, 3},
        {"no address: an empty one", {2, 6001, nullptr, 3001, 1, 4, 5}, 3, 6001, QString(), 3001, 1, 4, 5},
        {"a command port that is no number", {1, "porta", ip, 3000, 2, 1, 2}, 2, 6000, ip, 3000, 2, 3, 3},
        {"an address the text cannot carry", {0, 6000, "10.0.0.1\t2", 3000, 2, 1, 2}, 1, 6000, ip, 3000, 2, 3, 3},
        {"the last reader missing", {0, 6000, ip, 3000, 2, 1, nullptr}, 1, 6000, ip, 3000, 2, 1, 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString texto = TUp_1_3_acesso::paramsHenry8X(caso.antigo);
        EXPECT_EQ(texto.toUtf8(), textoDoConjunto(caso.antigo).toUtf8());

        // Loaded into a fresh set, a parameter missing from the text reads as its default; that is
        // how the cases that stop early come to expect 3 for the readers.
        qv::TQVPEquipParams_Henry8X lido;
        lido.setParams(texto);
        EXPECT_EQ(lido.ModoTrabalho(), caso.modo);
        EXPECT_EQ(lido.PortaServico(), caso.portaServico);
        EXPECT_EQ(lido.IPEquipamento(), caso.ip);
        EXPECT_EQ(lido.Porta(), caso.porta);
        EXPECT_EQ(lido.TipoExpedidorAcesso(), caso.expedidor);
        EXPECT_EQ(lido.NumLeitoraAcesso(), caso.leitoraAcesso);
        EXPECT_EQ(lido.NumLeitoraCredenciado(), caso.leitoraCredenciado);
    }
}

// An older database --------------------------------------------------------------------------

// A database at 1.2.7.3 with equipment, cards, contracts, credentialed persons and past
// stays, migrated once by the access sub-steps. What the earlier sub-steps of version 1.3
// give the billing contracts is laid down by hand: the contracts, their exemption flag and
// their links from contracts and contract cards.
class OlderDatabaseMigration : public ::testing::Test {
protected:
    // Runs once for the whole group, so the tests below look at one migrated database and must not
    // change rows that another of them reads. The old data has to be in place before execute(),
    // because the sub-steps convert what they find at that moment and are recorded afterwards.
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<SchemaDatabase>();
        SchemaDatabase& db = *s_db;
        construirAte_1_2_7_3(db);
        equipamentos(db);
        cartoes(db);
        contratos(db);
        estadias(db);
        veiculos(db);
        db.takeLog();
        TSchemaContext ctx = contextoInstalacao(db);
        // The result is kept because it belongs to this first run; a second execute() on the same
        // database answers differently.
        s_rodou = TUp_1_3_acesso(ctx).execute();
        s_log = db.takeLog();
    }
    // Closes the shared database when the group ends, instead of leaving it to the destruction of
    // static objects at program exit.
    static void TearDownTestSuite() { s_db.reset(); }

    static void equipamentos(SchemaDatabase& db)
    {
        // The dispenser kind of an installation that edited it after 1.3.1.3-1 had added it.
        db.exec(QStringLiteral("alter table ACS_EQUIPAMENTO add NU_TIPOLEITORACESSO integer"));
        // Equipment 1 has every old column filled, so all seven settings must reach its parameter
        // text.
        db.exec(QStringLiteral(
            "insert into ACS_EQUIPAMENTO (ID, DE_EQUIPAMENTO, ACS_EQUIPMODELO_ID, TP_MODOTRABALHO, NU_SRVPORTA, "
            "NU_IPEQUIPAMENTO, NU_PORTA, NU_TIPOLEITORACESSO, NU_LEITORAACESSO, NU_LEITORACREDENCIADO) values "
            "(1, 'Entrada', 1, 0, 6000, '192.168.0.200', 3000, 2, 1, 2)"));
        // Equipment 2 has no port, although the columns assigned after it are filled; they must
        // not appear in its text.
        db.exec(QStringLiteral(
            "insert into ACS_EQUIPAMENTO (ID, DE_EQUIPAMENTO, ACS_EQUIPMODELO_ID, TP_MODOTRABALHO, NU_SRVPORTA, "
            "NU_IPEQUIPAMENTO, NU_PORTA, NU_TIPOLEITORACESSO, NU_LEITORAACESSO, NU_LEITORACREDENCIADO) values "
            "(2, 'Saida', 2, 0, 6000, '192.168.0.201', null, 2, 1, 2)"));
    }

    static void cartoes(SchemaDatabase& db)
    {
        // The three cards cover FL_STATUS 0, 1 and null. They are expected to end in situations 1,
        // 2 and 1, so a card without a status counts as not blocked.
        db.exec(QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, FK_SITUACAO, FL_STATUS) values "
                               "(1, '1001', 'i000000000000000000000001', 0)"));
        db.exec(QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, FK_SITUACAO, FL_STATUS) values "
                               "(2, '1002', 'i000000000000000000000002', 1)"));
        db.exec(QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, FK_SITUACAO, FL_STATUS) values "
                               "(3, '1003', 'i000000000000000000000001', null)"));
    }

    // Persons 1 to 5: a card of the exempt contract 10; a card of contract 20; nothing; the
    // monthly contract of contract 30; cards of both 10 and 20.
    static void contratos(SchemaDatabase& db)
    {
        // Holds just the key and the exemption flag. The columns added below give the links from
        // contracts and contract cards to this table, which must exist before the sub-steps read
        // them.
        db.exec(QStringLiteral("create table FAT_CONTRATO (ID bigint not null, FL_ISENTO smallint, "
                               "constraint PK_FAT_CONTRATO_ID primary key (ID))"));
        db.exec(QStringLiteral("alter table VORAN_CONTRATO_SMARTCARD add FAT_CONTRATO_ID bigint"));
        db.exec(QStringLiteral("alter table VORAN_CONTRATO add FAT_CONTRATO_ID bigint"));
        db.exec(QStringLiteral("insert into FAT_CONTRATO (ID, FL_ISENTO) values (10, 1)"));
        db.exec(QStringLiteral("insert into FAT_CONTRATO (ID, FL_ISENTO) values (20, 0)"));
        db.exec(QStringLiteral("insert into FAT_CONTRATO (ID, FL_ISENTO) values (30, 0)"));
        for (int pessoa = 1; pessoa <= 5; ++pessoa) {
            db.exec(QStringLiteral("insert into ACS_CREDENCIADO (ID, NU_ACESSOSSIMULTANEOS, GEN_SITUACAO_ID) "
                                   "values (%1, 1, 1)")
                        .arg(pessoa));
        }
        // Person 5 has two cards, 105 for the exempt contract 10 and 106 for the paying contract
        // 20. The card ids rise in that order, and contract 20 is the one the person is expected
        // to end with.
        const struct {
            int cartao, pessoa, contrato;
        } cartoesDeContrato[] = {{101, 1, 10}, {102, 2, 20}, {105, 5, 10}, {106, 5, 20}};
        for (const auto& c : cartoesDeContrato) {
            db.exec(QStringLiteral("insert into ACS_CRED_SMARTCARD (ID, ACS_CREDENCIADO_ID) values (%1, %2)")
                        .arg(c.cartao)
                        .arg(c.pessoa));
            // The card number fills both places marked %1: card 101 gets the key 'c101' and the
            // link to ACS_CRED_SMARTCARD 101 inserted just above.
            db.exec(QStringLiteral("insert into VORAN_CONTRATO_SMARTCARD (HANDLE25, FK_CONTRATO, FK_SITUACAO, "
                                   "ACS_CRED_SMARTCARD_ID, FAT_CONTRATO_ID) values ('c%1', 'x', 'x', %1, %2)")
                        .arg(c.cartao)
                        .arg(c.contrato));
        }
        // Person 4 is linked straight from the contract and has no card, so the contract can be
        // found through VORAN_CONTRATO alone.
        db.exec(QStringLiteral("insert into VORAN_CONTRATO (HANDLE25, FK_CONTRATO, ACS_CREDENCIADO_ID, FAT_CONTRATO_ID) "
                               "values ('v4', 'x', 4, 30)"));
    }

    // Movement keys drawn with the installation's prefix up to 57; one movement already has
    // its receivable, with a key of the receivables' own counter.
    static void estadias(SchemaDatabase& db)
    {
        // The counter stands at 57 although the movements below use 11 to 14, so the next
        // receivable key shows whether the counter was followed or merely the highest key in the
        // table.
        db.exec(QStringLiteral("insert into CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID) values ('%1', "
                               "'VORAN_MOVTO', 57)")
                    .arg(kPrefixoInstalacao));
        // Names the price table that movements without one are to take, here the one ending in 1.
        db.exec(QStringLiteral("insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25, FL_STATUS) "
                               "values ('p1', 'PK_TABELAPRECOROTATIVO', 'i000000000000000000000001', 0)"));
        // The values are pieces of SQL: texts carry their own quotes, so that null can stand in
        // the same place without them.
        struct Estadia {
            int contador;
            const char* vlCp;
            const char* saida;
            const char* tabela;
        };
        // Movement 11 has an amount and an exit, 12 a zero amount, 13 no exit, and 14 both
        // together with a receivable of its own. Movements 11 and 13 have no price table, while 12
        // and 14 name different ones that must be kept.
        const Estadia estadias[] = {{11, "12.50", "'2024-03-05 18:40:00'", "null"},
                                    {12, "0", "'2024-03-05 19:00:00'", "'i000000000000000000000002'"},
                                    {13, "5", "null", "null"},
                                    {14, "7", "'2024-03-06 08:15:00'", "'i000000000000000000000003'"}};
        for (const Estadia& e : estadias) {
            db.exec(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_EMPRESA, "
                                   "FK_SITUACAO, FL_STATUS, VL_CP, FK_CATEGORIA) values ('%1', 'ABC1234', "
                                   "'2024-03-05 08:00:00', %2, 'e', 's', 0, %3, %4)")
                        .arg(chave(e.contador), QLatin1String(e.saida), QLatin1String(e.vlCp), QLatin1String(e.tabela)));
        }
        // Key 2 belongs to the receivable and 14 to the movement, so the two differ. Nothing is
        // given for the posting time DH_LANC, which the sub-steps have to fill from the exit time
        // of movement 14.
        db.exec(QStringLiteral("insert into VORAN_CONVENIORECEBER (HANDLE25, VL_RECEBER, FK_MOVTO, FK_SITUACAO, FL_STATUS) "
                               "values ('%1', 7, '%2', 'i000000000000000000000001', 0)")
                    .arg(chave(2), chave(14)));
    }

    static void veiculos(SchemaDatabase& db)
    {
        // Status 0 is the active one; 1, the unknown 7 and null are all expected to end as
        // situation 2. The plates AAA1 to AAA4 follow this order, and the test finds the vehicles
        // again by them.
        const char* const estados[] = {"0", "1", "7", "null"};
        int n = 0;
        for (const char* estado : estados) {
            db.exec(QStringLiteral("insert into VORAN_CONTRATO_VEICULO (HANDLE25, DE_PLACA, DT_INICIO, FK_CATEGORIA, "
                                   "FK_CONTRATO, NM_CONDUTOR, VL_CONTRATO_VEICULO, FL_STATUS) values ('veic%1', 'AAA%1', "
                                   "'2024-01-01', 'c', 'x', 'Condutor', 100, %2)")
                        .arg(++n)
                        .arg(QLatin1String(estado)));
        }
    }

    static std::unique_ptr<SchemaDatabase> s_db;
    static bool s_rodou;
    static QStringList s_log;
};

std::unique_ptr<SchemaDatabase> OlderDatabaseMigration::s_db;
bool OlderDatabaseMigration::s_rodou = false;
QStringList OlderDatabaseMigration::s_log;

TEST_F(OlderDatabaseMigration, RecordsEverySubStepOnceAndRunsNoneAgain)
{
    EXPECT_TRUE(s_rodou);
    for (const QString& versao : TUp_1_3_acesso::versoes()) {
        SCOPED_TRACE(versao.toStdString());
        // Asks for exactly one record, so a sub-step recorded twice fails as well as one left out.
        EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '%1'").arg(versao)), 1);
    }
    // Pins the length of the list, since the loop above would pass just as well over a shorter
    // one.
    EXPECT_EQ(TUp_1_3_acesso::versoes().size(), 24);
    // The movement's plate, entry and exit times, contract vehicle, card, receipt number and
    // batch number are found through indexes of their own.
    EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from RDB$INDICES where RDB$RELATION_NAME = 'VORAN_MOVTO' "
                                         "and RDB$INDEX_NAME in ('IDX_VORAN_MOVTO_PLACA', 'IDX_VORAN_MOVTO_ENTRADA', "
                                         "'IDX_VORAN_MOVTO_SAIDA', 'IDX_VORAN_MOVTO_CONTRATO_VEIC', "
                                         "'IDX_VORAN_MOVTO_SMARTCARD', 'IDX_VORAN_MOVTO_RPS', "
                                         "'IDX_VORAN_MOVTO_LOTERPS')")),
              7);
    // With all versions recorded nothing is left to run, and execute() says so by returning false.
    // The default prefix in this context plays no part, as no key is drawn.
    EXPECT_FALSE(TUp_1_3_acesso(s_db->ctx()).execute());
}

TEST_F(OlderDatabaseMigration, EquipmentSettingsMoveIntoTheParameterText)
{
    struct Caso {
        int id;
        QString texto;
    };
    // The parameters stand in the text in order of name and not in the order they were assigned,
    // so a new parameter has to be placed by its name here.
    const Caso casos[] = {
        {1, kCabecalho
                + QStringLiteral("NU_IPEQUIPAMENTO\t192.168.0.200\r\nNU_LEITORAACESSO\t1\r\nNU_LEITORACREDENCIADO\t2\r\n"
                                 "NU_PORTA\t3000\r\nNU_PORTASERVICO\t6000\r\nTP_EXPEDIDORACESSO\t2\r\nTP_MODOTRABALHO\t1\r\n")},
        // Without a port the assignments end there and the row is written all the same.
        {2, kCabecalho + QStringLiteral("NU_IPEQUIPAMENTO\t192.168.0.201\r\nNU_PORTASERVICO\t6000\r\nTP_MODOTRABALHO\t1\r\n")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.id);
        const auto texto = s_db->scalar(QStringLiteral("select TX_PARAMS from ACS_EQUIPAMENTO where ID = %1").arg(caso.id));
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(texto->asString().toUtf8(), caso.texto.toUtf8());
    }
    // The old columns may go once their values are in the text, so the test looks for both: the
    // text written and the seven columns dropped.
    const auto colunas = s_db->colunas(QStringLiteral("ACS_EQUIPAMENTO"));
    for (const char* antiga : {"TP_MODOTRABALHO", "NU_SRVPORTA", "NU_IPEQUIPAMENTO", "NU_PORTA", "NU_TIPOLEITORACESSO",
                               "NU_LEITORAACESSO", "NU_LEITORACREDENCIADO"}) {
        EXPECT_EQ(colunas.count(QLatin1String(antiga)), 0u) << antiga;
    }
    EXPECT_EQ(colunas.at(QStringLiteral("FL_DEBUG")), QStringLiteral("SMALLINT NOT NULL"));
    // Both rows were inserted without these two columns, so the sub-steps must have filled them,
    // for equipment 2 as well, whose assignments ended early.
    EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from ACS_EQUIPAMENTO where FL_DEBUG = 1 and GEN_SITUACAO_ID = 1")), 2);
}

TEST_F(OlderDatabaseMigration, BlockedCardsStayBlocked)
{
    const struct {
        int cartao;
        int situacao;
    } casos[] = {{1, 1}, {2, 2}, {3, 1}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cartao);
        EXPECT_EQ(s_db->scalar(QStringLiteral("select GEN_SITUACAO_ID from ACS_SMARTCARD where ID = %1").arg(caso.cartao))
                      ->asInteger(),
                  caso.situacao);
    }
    // FL_STATUS is gone after the migration, which leaves GEN_SITUACAO_ID as the column that tells
    // a blocked card; it must be NOT NULL, so card 3 with its null status needs a value too.
    const auto colunas = s_db->colunas(QStringLiteral("ACS_SMARTCARD"));
    EXPECT_EQ(colunas.count(QStringLiteral("FL_STATUS")), 0u);
    EXPECT_EQ(colunas.at(QStringLiteral("GEN_SITUACAO_ID")), QStringLiteral("BIGINT NOT NULL"));
}

TEST_F(OlderDatabaseMigration, PersonsTakeFormPeriodAndContractFromTheirContracts)
{
    struct Caso {
        const char* nome;
        int pessoa;
        int forma;
        std::optional<qint64> periodo, contrato;
    };
    // Form 1 is free access and form 3 is by period. Person 1 ends free, with no period. Person 5
    // shows that each column is settled separately: the exempt contract 10 decides the form, while
    // the period 3 and the contract come from 20.
    const Caso casos[] = {
        {"card of an exempt contract: free", 1, 1, std::nullopt, 10},
        {"card of a paying contract: monthly period", 2, 3, 3, 20},
        {"no contract: period form from 1.3.3.0", 3, 3, 3, std::nullopt},
        {"monthly contract without cards", 4, 3, 3, 30},
        {"cards of both kinds: free, the last contract read", 5, 1, 3, 20},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto linha = s_db->rows(QStringLiteral("select ACS_FCA_ID, ACS_FCA_PERIODO_ID, FAT_CONTRATO_ID, "
                                                     "VL_SALDOACESSOS from ACS_CREDENCIADO where ID = %1")
                                          .arg(caso.pessoa));
        ASSERT_EQ(linha.size(), 1u);
        EXPECT_EQ(linha[0][0].asInteger(), caso.forma);
        // Compared as optionals, so the null period of person 1 has to be null and not merely
        // zero.
        EXPECT_EQ(inteiroOuNada(linha[0][1]), caso.periodo);
        EXPECT_EQ(inteiroOuNada(linha[0][2]), caso.contrato);
        EXPECT_TRUE(linha[0][3].isNull());
    }
    // The flag is dropped from the contracts after the migration, so the exemption lives on in the
    // form of access read above.
    EXPECT_EQ(s_db->colunas(QStringLiteral("FAT_CONTRATO")).count(QStringLiteral("FL_ISENTO")), 0u);
}

TEST_F(OlderDatabaseMigration, AgreementPartsOfPastStaysBecomeReceivables)
{
    struct Caso {
        const char* nome;
        int movimento;
        qint64 recebiveis;
    };
    // A receivable needs an agreement amount other than zero and an exit time, and is not made
    // twice for one movement: 14 qualifies by amount and exit but still ends with the single row
    // it had.
    const Caso casos[] = {
        {"agreement part and exit", 11, 1},
        {"no agreement part", 12, 0},
        {"no exit yet", 13, 0},
        {"a receivable already there is kept alone", 14, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from VORAN_CONVENIORECEBER where FK_MOVTO = '%1'")
                                  .arg(chave(caso.movimento))),
                  caso.recebiveis);
    }
    const auto linha = s_db->rows(QStringLiteral("select HANDLE25, VL_RECEBER, DH_LANC, FK_SITUACAO, FL_STATUS, ID "
                                                 "from VORAN_CONVENIORECEBER where FK_MOVTO = '%1'")
                                      .arg(chave(11)));
    ASSERT_EQ(linha.size(), 1u);
    // A receivable made by the migration takes the key of its movement. This is why the
    // receivables' counter has to pass the movements' counter, or a later receivable could draw a
    // key already used here.
    EXPECT_EQ(linha[0][0].asString(), chave(11));
    // The amount 12.50 is compared as 1250 cents, which avoids any rounding of a floating-point
    // value.
    EXPECT_EQ(linha[0][1].asCurrency(), qv::Currency::fromCents(1250));
    // The posting time is the exit of 18:40 and not the entry of 08:00.
    EXPECT_EQ(linha[0][2].asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(18, 40)));
    EXPECT_EQ(linha[0][3].asString(), QStringLiteral("i000000000000000000000001"));
    EXPECT_EQ(linha[0][4].asInteger(), 0);
    EXPECT_FALSE(linha[0][5].isNull());
    // The receivable that was there takes the exit time of its movement.
    EXPECT_EQ(s_db->scalar(QStringLiteral("select DH_LANC from VORAN_CONVENIORECEBER where HANDLE25 = '%1'").arg(chave(2)))
                  ->asDateTime(),
              QDateTime(QDate(2024, 3, 6), QTime(8, 15)));
    // The column allows no null, so the older receivable also needs its time, taken from its
    // movement as checked above.
    EXPECT_EQ(s_db->colunas(QStringLiteral("VORAN_CONVENIORECEBER")).at(QStringLiteral("DH_LANC")),
              QStringLiteral("TIMESTAMP NOT NULL"));
}

TEST_F(OlderDatabaseMigration, NextReceivableKeyComesAfterEveryMovementKey)
{
    // The movements' counter was at 57, so the first receivable key drawn after the migration is
    // 58. Had the counter started from the older receivable's key 2, it would in time have reached
    // 11, the key of the receivable made for movement 11.
    const QString proxima = s_db->db().getGenerator(kPrefixoInstalacao, QStringLiteral("VORAN_CONVENIORECEBER"));
    EXPECT_EQ(proxima, chave(58));
    // No counter row may be left under the default prefix, which this installation does not use to
    // draw keys.
    EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from CONTADOR where CD_IDENTIFICADOR = '%1'")
                              .arg(SchemaDatabase::kPrefixo)
                          + QStringLiteral(" and NM_TABELA = 'VORAN_CONVENIORECEBER'")),
              0);
}

TEST_F(OlderDatabaseMigration, ContractVehiclesKeyedByIdWithTheirSituation)
{
    // The statuses 0, 1, 7 and null become 1, 2, 2 and 2. A null status thus ends as 2 here,
    // whereas for the cards it ends as 1.
    const struct {
        const char* placa;
        int situacao;
    } casos[] = {{"AAA1", 1}, {"AAA2", 2}, {"AAA3", 2}, {"AAA4", 2}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.placa);
        EXPECT_EQ(s_db->scalar(QStringLiteral("select GEN_SITUACAO_ID from VORAN_CONTRATO_VEICULO where DE_PLACA = '%1'")
                                   .arg(QLatin1String(caso.placa)))
                      ->asInteger(),
                  caso.situacao);
    }
    // count(distinct) leaves nulls out, so 4 means that each of the four vehicles has an ID and
    // that no two share one.
    EXPECT_EQ(s_db->count(QStringLiteral("select count(distinct ID) from VORAN_CONTRATO_VEICULO")), 4);
    // Written by hand in the form of a reference list entry, so that the same check serves here:
    // the table, its primary key constraint and the column it covers.
    const qv::test::RefEntry chavePrimaria{QStringLiteral("primary"),
                                           {QStringLiteral("VORAN_CONTRATO_VEICULO"),
                                            QStringLiteral("PK_VORAN_CONTRATO_VEICULO"), QStringLiteral("ID")},
                                           QString()};
    EXPECT_EQ(qv::test::SchemaReference::check(*s_db, chavePrimaria), QString());
}

TEST_F(OlderDatabaseMigration, MovementsWithoutPriceTableTakeTheCasualOne)
{
    struct Caso {
        int movimento;
        const char* tabela;
    };
    // 11 and 13 take the table named by the system parameter, 13 even though its stay has not
    // ended; 12 and 14 keep the ones they had.
    const Caso casos[] = {{11, "i000000000000000000000001"}, {12, "i000000000000000000000002"},
                          {13, "i000000000000000000000001"}, {14, "i000000000000000000000003"}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.movimento);
        EXPECT_EQ(s_db->scalar(QStringLiteral("select FK_CATEGORIA from VORAN_MOVTO where HANDLE25 = '%1'")
                                   .arg(chave(caso.movimento)))
                      ->asString(),
                  QLatin1String(caso.tabela));
    }
}

// The receivables' counter, 1.3.6.0 run again over the same database with the counter in
// each state.
TEST(ReceivableKeyCounter, StandsAtOrAfterTheMovementCounterAndNeverGoesBack)
{
    SchemaDatabase db;
    construirAte_1_2_7_3(db);
    TSchemaContext ctx = contextoInstalacao(db);
    db.exec(QStringLiteral("insert into CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID) values ('%1', "
                           "'VORAN_MOVTO', 57)")
                .arg(kPrefixoInstalacao));
    struct Caso {
        const char* nome;
        std::optional<int> antes;
        int depois;
    };
    // The result is the larger of the two counters: a missing or lower one is raised to the
    // movements' 57, and 80 stays at 80, since going back would hand out used keys again.
    const Caso casos[] = {
        {"missing", std::nullopt, 57},
        {"behind the movements", 3, 57},
        {"ahead of the movements", 80, 80},
    };
    // The common tail of the delete and of both selects, so that they speak of the same row.
    const QString contador = QStringLiteral("from CONTADOR where CD_IDENTIFICADOR = '%1' and NM_TABELA = "
                                            "'VORAN_CONVENIORECEBER'")
                                 .arg(kPrefixoInstalacao);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db.exec(QStringLiteral("delete ") + contador);
        if (caso.antes) {
            db.exec(QStringLiteral("insert into CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID) values ('%1', "
                                   "'VORAN_CONVENIORECEBER', %2)")
                        .arg(kPrefixoInstalacao)
                        .arg(*caso.antes));
        }
        // Without its record the sub-step counts as open again. On the first pass there is no
        // record yet and the delete finds nothing.
        db.exec(QStringLiteral("delete from VERSAODB where NU_VERSAODB = '1.3.6.0'"));
        TUp_1_3_acesso(ctx).execute();
        // One row must remain in each case: a counter that existed is updated and not joined by a
        // second one.
        EXPECT_EQ(db.count(QStringLiteral("select count(*) ") + contador), 1);
        EXPECT_EQ(db.count(QStringLiteral("select NU_ULTIMO_ID ") + contador), caso.depois);
    }
}

// The program's connection, except that one table cannot be opened as a dataset while
// `falhar` holds.
class ConexaoSemTabela : public TZTK_Conn {
public:
    // The base class keeps its own name, driver and key width, so these are copied from the real
    // connection once; changing them there later would not be noticed here.
    ConexaoSemTabela(TZTK_Conn& real, const QString& tabela) : TZTK_Conn(real.ConnName()), FReal(real), FTabela(tabela)
    {
        setDriver(real.Driver());
        setCreateIDLargeint(real.CreateIDLargeint());
    }

    // Public so that the test can switch the failure off between two starts while the same
    // connection stays in use.
    bool falhar = true;

    // This and the calls below go to the real connection, so what the sub-steps write is seen by
    // the test's own queries.
    bool connect() override { return FReal.connect(); }
    bool connected() override { return FReal.connected(); }
    void ExecSQL(const QString& sql) override { FReal.ExecSQL(sql); }
    void ExecScript(const QStringList& sqls) override { FReal.ExecScript(sqls); }
    std::unique_ptr<qv::fb::DataSet> getDataSet(const QString& tabela) override
    {
        // Just the opening as a dataset fails. Queries and statements on the same table still
        // pass, so sub-steps that alter it without reading it this way are not stopped.
        if (falhar && tabela.compare(FTabela, Qt::CaseInsensitive) == 0) {
            throw qv::fb::Error(QStringLiteral("tabela indisponível"));
        }
        return FReal.getDataSet(tabela);
    }
    std::unique_ptr<qv::fb::DataSet> getQuery(const QString& sql, const Params& params) override
    {
        return FReal.getQuery(sql, params);
    }

private:
    // Held by reference, so the real connection must outlive this object.
    TZTK_Conn& FReal;
    QString FTabela;
};

// While the equipment cannot be read, 1.3.7.0_2 stops before its record, keeping the old
// columns, and the sub-steps after it wait; the next start runs them all.
TEST(AccessSubStepsRetry, StoppedSubStepAndTheOnesAfterItRunAtTheNextStart)
{
    SchemaDatabase db;
    construirAte_1_2_7_3(db);
    db.exec(QStringLiteral("insert into ACS_EQUIPAMENTO (ID, DE_EQUIPAMENTO, TP_MODOTRABALHO, NU_SRVPORTA, "
                           "NU_IPEQUIPAMENTO) values (1, 'Entrada', 2, 6001, '10.0.0.5')"));
    ConexaoSemTabela conexao(db.conn(), QStringLiteral("ACS_EQUIPAMENTO"));
    // Same members as db.ctx() except for the connection, so any difference in the outcome comes
    // from the table that cannot be opened.
    TSchemaContext ctx{db.db(), conexao, db.ctx().addLog, db.ctx().idGenerator, db.ctx().senhaAdministrador,
                       db.ctx().idEmpresa};
    const QStringList& versoes = TUp_1_3_acesso::versoes();
    // Goes through versoes() and not through the table, so the result has the order of the list
    // and can be compared with a part of it.
    const auto gravadas = [&] {
        QStringList lista;
        for (const QString& versao : versoes) {
            if (db.count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '%1'").arg(versao)) > 0) {
                lista.append(versao);
            }
        }
        return lista;
    };

    // True although the run stopped half way, because sub-steps before the failing one did run.
    EXPECT_TRUE(TUp_1_3_acesso(ctx).execute());
    EXPECT_EQ(gravadas(), versoes.mid(0, versoes.indexOf(QStringLiteral("1.3.7.0_2"))));
    // The old column must still be there, as the next start has yet to read the settings from it.
    EXPECT_EQ(db.colunas(QStringLiteral("ACS_EQUIPAMENTO")).count(QStringLiteral("NU_SRVPORTA")), 1u);
    // The error ends up in the log with its text and does not leave execute() as an exception.
    EXPECT_TRUE(db.takeLog().join(QLatin1Char('\n')).contains(QStringLiteral("tabela indisponível")));

    conexao.falhar = false;
    EXPECT_TRUE(TUp_1_3_acesso(ctx).execute());
    EXPECT_EQ(gravadas(), versoes);
    // Mode 2 is written as 3. The row has no port, so the text ends up with the three parameters
    // assigned before it.
    EXPECT_EQ(db.scalar(QStringLiteral("select TX_PARAMS from ACS_EQUIPAMENTO"))->asString(),
              kCabecalho + QStringLiteral("NU_IPEQUIPAMENTO\t10.0.0.5\r\nNU_PORTASERVICO\t6001\r\nTP_MODOTRABALHO\t3\r\n"));
    EXPECT_EQ(db.colunas(QStringLiteral("ACS_EQUIPAMENTO")).count(QStringLiteral("NU_SRVPORTA")), 0u);
}

// An empty database -------------------------------------------------------------------------

// The reference list of these sub-steps read alone, so that no other list's later line
// about the same object stands in for it.
std::vector<qv::test::RefEntry> listaDeReferencia()
{
    static const QString kLista = QStringLiteral("05-access.ref");
    // The list is copied alone into a folder of its own because the reader is given a folder and
    // not a file. The folder goes when the function ends, which does no harm as the entries are
    // returned by value.
    const QTemporaryDir pasta;
    const QString origem = QStringLiteral(QV_SCHEMA_TEST_DATA "/") + kLista;
    // An empty result stands for a list that could not be copied; the caller must treat it as a
    // failure.
    if (!QFile::copy(origem, pasta.filePath(kLista))) return {};
    const qv::test::SchemaReference lista(pasta.path());
    EXPECT_EQ(lista.errors(), QStringList());
    return lista.entries();
}

TEST(EmptyDatabaseAccess, HoldsTheFixedRowsAndObjectsOfItsReferenceList)
{
    SchemaDatabase db;
    db.construir();
    TUp_1_3_acesso(db.ctx()).execute();  // nothing left to do once the start runs these sub-steps

    const std::vector<qv::test::RefEntry> entradas = listaDeReferencia();
    // Without this stop an empty list would let the loop pass with nothing checked.
    ASSERT_FALSE(entradas.empty());
    for (const qv::test::RefEntry& entry : entradas) {
        // Names the place in the list along with the entry, so that a failure leads straight to
        // its line.
        SCOPED_TRACE((entry.where + QStringLiteral(": ") + entry.kind + QLatin1Char(' ') + entry.fields.join(QLatin1Char(' ')))
                         .toStdString());
        EXPECT_EQ(qv::test::SchemaReference::check(db, entry), QString());
    }

    // The key from the models to their manufacturer was asked for before its table existed.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = "
                                      "'FK_ACS_EQUIPFAB_ID_QVA_00'")),
              0);
    const auto colunas = db.colunas(QStringLiteral("ACS_EQUIPAMENTO"));
    for (const char* antiga : {"TP_MODOTRABALHO", "NU_SRVPORTA", "NU_IPEQUIPAMENTO", "NU_PORTA", "NU_TIPOLEITORACESSO",
                               "NU_LEITORAACESSO", "NU_LEITORACREDENCIADO"}) {
        EXPECT_EQ(colunas.count(QLatin1String(antiga)), 0u) << antiga;
    }
}

// Accounts of the hour bands ----------------------------------------------------------------

TEST(BandAccounts, EverySeededBandOfAnEmptyDatabaseHasTheCasualRevenueAccount)
{
    qv::test::BancoComSchema banco;
    SchemaDatabase& db = banco.banco();
    // Asked separately because the join below leaves out bands without an account and would not
    // show them.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VORAN_TABPRECOHORARIO where FIN_PLCONTA_ID is null")), 0);
    // The 15 bands of the car and motorcycle tables, all casual: "1.1.4 Est. rotativo".
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VORAN_TABPRECOHORARIO h join FIN_PLCONTA c "
                                      "on c.ID = h.FIN_PLCONTA_ID where c.NU_PLCONTA = '1.1.4' "
                                      "and c.DE_PLCONTA = 'Est. rotativo'")),
              15);
}

// A database whose bands lost their account before this sub-step: an agreement table with a
// band for each payer, a casual band and a band that keeps the account it has.
void faixasSemConta(SchemaDatabase& db)
{
    // FL_CONVENIO 1 makes this an agreement table, for which the payer of a band decides its
    // account.
    db.exec(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, "
                           "NU_CONVENIO, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA, FAT_PRODUTO_ID) "
                           "values ('conv', 'CONVENIO MERCADO', 0, 1, 7, 1, 2, 1)"));
    // The payer code ends in 2 for the partner, 1 for the customer and 3 for both. The band
    // "avulsa" names the partner but hangs on a casual table, so it shows that the table is looked
    // at before the payer.
    const struct {
        const char* faixa;
        const char* tabela;
        const char* forma;
        const char* conta;
    } faixas[] = {{"parceiro", "conv", "i000000000000000000000002", "null"},
                  {"cliente", "conv", "i000000000000000000000001", "null"},
                  {"mista", "conv", "i000000000000000000000003", "null"},
                  {"avulsa", "i000000000000000000000001", "i000000000000000000000002", "null"},
                  {"comconta", "i000000000000000000000001", "i000000000000000000000001", "3"}};
    for (const auto& f : faixas) {
        db.exec(QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, VL_TABPRECOHORARIO, "
                               "HR_INICIO, HR_FIM, FK_CATEGORIA, FL_STATUS, FK_FORMARECCONV, FIN_PLCONTA_ID) "
                               "values ('%1', '%1', 4, '15:00', '16:00', '%2', 0, '%3', %4)")
                    .arg(QLatin1String(f.faixa), QLatin1String(f.tabela), QLatin1String(f.forma),
                         QLatin1String(f.conta)));
    }
    // One of the seeded bands loses its account too, so the sub-step must also mend bands that
    // were not added here.
    db.exec(QStringLiteral("update VORAN_TABPRECOHORARIO set FIN_PLCONTA_ID = null where HANDLE25 = "
                           "'i000000000000000000000003'"));
    // With the record gone, the next execute() runs this sub-step alone.
    db.exec(QStringLiteral("delete from VERSAODB where NU_VERSAODB = '1.3.8.5-3'"));
}

struct ContaEsperada {
    const char* faixa;
    qint64 conta;
};

// Reads back the account of each band named. A band that is not found ends the helper at once, but
// not the test that called it.
void conferirContas(SchemaDatabase& db, std::initializer_list<ContaEsperada> esperadas)
{
    for (const ContaEsperada& e : esperadas) {
        SCOPED_TRACE(e.faixa);
        const auto conta = db.scalar(QStringLiteral("select FIN_PLCONTA_ID from VORAN_TABPRECOHORARIO where "
                                                    "HANDLE25 = '%1'")
                                         .arg(QLatin1String(e.faixa)));
        ASSERT_TRUE(conta.has_value());
        EXPECT_EQ(inteiroOuNada(*conta), std::optional<qint64>(e.conta));
    }
    // Covers the bands not named in the list as well: none may be left without an account.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VORAN_TABPRECOHORARIO where FIN_PLCONTA_ID is null")), 0);
}

TEST(BandAccounts, BandsWithoutAccountTakeTheOneOfTheirTableAndPayer)
{
    qv::test::BancoComSchema banco;
    SchemaDatabase& db = banco.banco();
    faixasSemConta(db);
    EXPECT_TRUE(TUp_1_3_acesso(db.ctx()).execute());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '1.3.8.5-3'")), 1);
    // Account 9 is the partner's, 8 the customer's and 6 the one for casual stays. The band that
    // came with account 3 keeps it.
    conferirContas(db, {{"parceiro", 9},
                        {"cliente", 8},
                        // A mixed payer is priced as a loose amount, and so is a casual table's band
                        // whoever is named as payer.
                        {"mista", 6},
                        {"avulsa", 6},
                        {"comconta", 3},
                        {"i000000000000000000000003", 6}});
}

// Financial tables moved from text keys: the accounts were numbered in whatever order the
// move found them, and each keeps its old key.
TEST(BandAccounts, MovedFromTextKeysTheAccountsAreFoundByTheirOldKey)
{
    qv::test::BancoComSchema banco;
    SchemaDatabase& db = banco.banco();
    // The column hd25 holds the old text keys; it has to exist before the accounts below are
    // inserted with theirs.
    db.exec(QStringLiteral("alter table FIN_PLCONTA add hd25 varchar(25)"));
    // Each pair is the new number and the number in the old key: account 61 carries 'I' followed
    // by 6 padded to 24 digits, 25 characters in all.
    for (const auto& [id, antiga] : {std::pair{61, 6}, {81, 8}, {91, 9}}) {
        db.exec(QStringLiteral("insert into FIN_PLCONTA (ID, DE_PLCONTA, NU_PLCONTA, FIN_PLCONTA_ID, GEN_SITUACAO_ID, "
                               "hd25) values (%1, 'Conta %1', '9.%1', 2, 1, 'I%2')")
                    .arg(id)
                    .arg(QString::number(antiga).rightJustified(24, QLatin1Char('0'))));
    }
    faixasSemConta(db);
    EXPECT_TRUE(TUp_1_3_acesso(db.ctx()).execute());
    // The same bands as in the test before, now led to 91, 81 and 61 in place of 9, 8 and 6, so
    // the old key decides and not the number. The band with account 3 is again left as it was.
    conferirContas(db, {{"parceiro", 91}, {"cliente", 81}, {"mista", 61}, {"avulsa", 61}, {"comconta", 3}});
}

}  // namespace
