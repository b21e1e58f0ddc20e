#include "schema/un_FINBuildDataBase.h"
#include "schema/un_QVFBuildDataBase.h"
#include "schema/un_ZTKBuildDataBase.h"
#include "schema/un_up_0_6_0.h"
#include "schema/un_up_0_7_5.h"
#include "schema/un_up_0_7_6.h"
#include "schema/un_up_0_7_7.h"
#include "schema/un_up_0_7_8.h"
#include "schema/un_up_0_8_0.h"
#include "schema/un_up_0_9_0.h"
#include "schema/un_up_0_9_5.h"
#include "schema/un_up_0_9_6.h"
#include "schema/un_up_0_9_7.h"
#include "schema/un_up_0_9_8.h"
#include "schema/un_up_0_9_8_2.h"
#include "schema/un_up_0_9_8_3.h"
#include "schema/un_up_0_9_8_5.h"
#include "schema/un_up_0_9_8_6.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/schema_reference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

using qv::fb::Value;
using qv::test::RefEntry;
using qv::test::SchemaDatabase;
using qv::test::SchemaReference;

const QString kParkingRef = QStringLiteral("02-parking.ref");

struct Step {
    const char* version;
    std::function<bool(TSchemaContext&)> run;
};

template <class TPasso>
bool runStep(TSchemaContext& ctx)
{
    return TPasso(ctx).execute();
}

const std::vector<Step> kSteps = {
    {"0.6.0", runStep<TUp_0_6_0>},     {"0.7.5", runStep<TUp_0_7_5>},     {"0.7.6", runStep<TUp_0_7_6>},
    {"0.7.7", runStep<TUp_0_7_7>},     {"0.7.8", runStep<TUp_0_7_8>},     {"0.8.0", runStep<TUp_0_8_0>},
    {"0.9.0", runStep<TUp_0_9_0>},     {"0.9.5", runStep<TUp_0_9_5>},     {"0.9.6", runStep<TUp_0_9_6>},
    {"0.9.7", runStep<TUp_0_9_7>},     {"0.9.8", runStep<TUp_0_9_8>},     {"0.9.8.2", runStep<TUp_0_9_8_2>},
    {"0.9.8.3", runStep<TUp_0_9_8_3>}, {"0.9.8.5", runStep<TUp_0_9_8_5>}, {"0.9.8.6", runStep<TUp_0_9_8_6>},
};

// The builders that run before the product builder's steps at every start.
void runBuilders(TSchemaContext& ctx)
{
    TZTK_BuildDataBase(ctx).Build();
    TQVF_BuildDataBase(ctx).Build();
    TFIN_BuildDataBase(ctx).Build();
}

// The steps from `first` to `last`, both included, in running order.
void runSteps(TSchemaContext& ctx, const QString& first, const QString& last)
{
    bool running = false;
    for (const Step& step : kSteps) {
        running = running || first == QLatin1String(step.version);
        if (running) step.run(ctx);
        if (last == QLatin1String(step.version)) return;
    }
}

QString fixedKey(int number, char prefix = 'i')
{
    return QLatin1Char(prefix) + QString::number(number).rightJustified(24, QLatin1Char('0'));
}

// One statement with parameters on the program's attachment; refusals fail the test.
void execParams(SchemaDatabase& db, const QString& sql, const TZTK_Conn::Params& params)
{
    const std::unique_ptr<TNovaQuery> query = db.db().getNovoQuery(sql, false);
    ASSERT_TRUE(query);
    query->transaction().start();
    query->statement().setParams(params);
    query->statement().execute();
    query->transaction().commit();
}

// Every row of a select as "a|b|c", fields trimmed, NULL as "-".
QStringList rows(SchemaDatabase& db, const QString& sql)
{
    QStringList result;
    for (const qv::fb::Row& row : db.rows(sql)) {
        QStringList fields;
        for (const Value& value : row) fields.append(value.isNull() ? QStringLiteral("-") : value.asString().trimmed());
        result.append(fields.join(QLatin1Char('|')));
    }
    return result;
}

// The reference as these steps leave it: the builders' lists, then this file over them.
// Later groups of steps state their own changes in files of their own, left out here.
SchemaReference parkingReference(const QTemporaryDir& folder)
{
    const QDir data(QStringLiteral(QV_SCHEMA_TEST_DATA));
    for (const QString& name : data.entryList({QStringLiteral("00-*.ref"), QStringLiteral("01-*.ref"), kParkingRef})) {
        QFile::copy(data.filePath(name), folder.filePath(name));
    }
    return SchemaReference(folder.path());
}

// Steps and builders on an empty database, as at the first start.
TEST(EmptyDatabaseSteps, LeaveEveryObjectOfTheReferenceAndNoOtherColumn)
{
    SchemaDatabase db;
    runBuilders(db.ctx());
    runSteps(db.ctx(), QStringLiteral("0.6.0"), QStringLiteral("0.9.8.6"));

    const QTemporaryDir folder;
    const SchemaReference reference = parkingReference(folder);
    ASSERT_EQ(reference.errors(), QStringList());
    std::map<QString, std::set<QString>> madeHere;  // tables these steps create -> their columns
    for (const RefEntry& entry : reference.entries()) {
        EXPECT_EQ(SchemaReference::check(db, entry), QString()) << entry.where.toStdString();
        if (entry.kind == QLatin1String("table") && entry.where.startsWith(kParkingRef)) madeHere[entry.fields[0]];
    }
    for (const RefEntry& entry : reference.entries()) {
        const auto table = madeHere.find(entry.fields[0]);
        if (entry.kind == QLatin1String("column") && table != madeHere.end()) table->second.insert(entry.fields[1]);
    }
    ASSERT_FALSE(madeHere.empty());
    for (const auto& [table, listed] : madeHere) {
        std::set<QString> actual;
        for (const auto& [column, type] : db.colunas(table)) actual.insert(column);
        EXPECT_EQ(actual, listed) << table.toStdString();
    }
    // The seeded accounts carry fixed IDs; the next account drawn must not collide.
    EXPECT_GE(db.scalar(QStringLiteral("select gen_id(GEN_FIN_PLCONTA_ID, 0) from RDB$DATABASE"))->asInt64(),
              db.scalar(QStringLiteral("select max(ID) from FIN_PLCONTA"))->asInt64());
}

// A database of an older release: steps up to 0.7.5 applied, then movements, an agreement,
// a contract and key counters written, then the later steps run.
class OlderDatabaseSteps : public ::testing::Test {
protected:
    struct Movement {
        const char* key;
        int daysAgo;
        int stayMinutes;  // negative: not left yet
        bool agreement;
    };

    static constexpr Movement kMovements[] = {
        {"M310", 1, 190, true},     {"M300", 1, 180, true},  {"M000", 1, 0, true},
        {"M35D", 35, 190, true},    {"M36D", 36, 190, true}, {"M1D310", 2, 24 * 60 + 190, true},
        {"SEMCONV", 1, 190, false}, {"ABERTO", 0, -1, true},
    };

    void SetUp() override
    {
        runBuilders(db.ctx());
        runSteps(db.ctx(), QStringLiteral("0.6.0"), QStringLiteral("0.7.5"));
        addAgreement();
        addMovements();
        addContract();
        addCounter(QStringLiteral("VORAN_TABELAPRECO"), 15);
        addCounter(QStringLiteral("VORAN_CATEGORIA"), 3);
        db.takeLog();
    }

    void runLaterSteps() { runSteps(db.ctx(), QStringLiteral("0.7.6"), QStringLiteral("0.9.8.6")); }

    // Agreement AG1 has value rows for the bands 02:30-03:00 (CTP07) and 03:00-06:00 (CTP08).
    void addAgreement()
    {
        execParams(db, QStringLiteral("insert into VORAN_CONVENIO (HANDLE25, DE_CONVENIO, NU_CONVENIO, FK_FORMARECCONV, "
                                      "FK_ENTIDADE) values ('AG1', 'LOJA', 1, :F, :E)"),
                   {{QStringLiteral("F"), fixedKey(1)}, {QStringLiteral("E"), fixedKey(1, 'I')}});
        for (const auto& [key, band] : {std::pair{"CTP07", 7}, std::pair{"CTP08", 8}}) {
            execParams(db, QStringLiteral("insert into VORAN_CONVENIOTABPRECO (HANDLE25, FK_TABELAPRECO, FK_CONVENIO, "
                                          "VL_CONVENIO) values (:K, :B, 'AG1', 2)"),
                       {{QStringLiteral("K"), key}, {QStringLiteral("B"), fixedKey(band)}});
        }
    }

    void addMovements()
    {
        const QString insert = QStringLiteral(
            "insert into VORAN_MOVTO (HANDLE25, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_CATEGORIA, FK_CONVENIO, "
            "FK_CONVENIOTABPRECO, FK_TABELAPRECO, VL_PAGO, VL_TOTAL, FK_SITUACAO, FK_EMPRESA) "
            "values (:K, 'ABC1234', :E, :S, :C, :A, :P, :B, :PAGO, :TOTAL, :SIT, :EMP)");
        const auto params = [](const QString& key, const QDateTime& entry, const Value& exit) {
            return TZTK_Conn::Params{{QStringLiteral("K"), key},
                                     {QStringLiteral("E"), entry},
                                     {QStringLiteral("S"), exit},
                                     {QStringLiteral("C"), fixedKey(1)},
                                     {QStringLiteral("A"), Value()},
                                     {QStringLiteral("P"), Value()},
                                     {QStringLiteral("B"), Value()},
                                     {QStringLiteral("PAGO"), Value()},
                                     {QStringLiteral("TOTAL"), Value()},
                                     {QStringLiteral("SIT"), fixedKey(4)},
                                     {QStringLiteral("EMP"), fixedKey(1)}};
        };
        const auto set = [](TZTK_Conn::Params& p, const char* name, const Value& value) {
            for (auto& [n, v] : p) {
                if (n == QLatin1String(name)) v = value;
            }
        };
        for (const Movement& m : kMovements) {
            const QDateTime entry(QDate::currentDate().addDays(-m.daysAgo), QTime(8, 0));
            TZTK_Conn::Params p = params(QLatin1String(m.key), entry,
                                         m.stayMinutes < 0 ? Value() : Value(entry.addSecs(m.stayMinutes * 60LL)));
            if (m.agreement) set(p, "A", "AG1");
            // A movement that no band takes keeps what it had.
            if (QLatin1String(m.key) == QLatin1String("M000")) set(p, "P", "ANTERIOR");
            execParams(db, insert, p);
        }
        // Paid 10.00 of 12.00 in the band of up to 1 h: amounts and band survive the renames.
        const QDateTime entry(QDate::currentDate().addDays(-3), QTime(9, 0));
        TZTK_Conn::Params p = params(QStringLiteral("PAGO"), entry, entry.addSecs(50 * 60));
        set(p, "B", fixedKey(3));
        set(p, "PAGO", qv::Currency::fromInt(10));
        set(p, "TOTAL", qv::Currency::fromInt(12));
        execParams(db, insert, p);
    }

    void addContract()
    {
        execParams(db, QStringLiteral("insert into CONTRATO (HANDLE25, DT_INICIO, DH_EMISSAO, VL_CONTRATO, FK_ENTIDADE) "
                                      "values ('C1', '2020-01-01', '2020-01-01 10:00', 150.00, :E)"),
                   {{QStringLiteral("E"), fixedKey(1, 'I')}});
        execParams(db, QStringLiteral("insert into VORAN_CONTRATO_VEICULO (HANDLE25, DE_PLACA, DT_INICIO, FK_CONTRATO, "
                                      "VL_CONTRATO_VEICULO, FK_CATEGORIA) values ('CV1', 'AAA0001', '2020-01-01', 'C1', "
                                      "150.00, :C)"),
                   {{QStringLiteral("C"), fixedKey(1)}});
    }

    void addCounter(const QString& table, int last)
    {
        execParams(db, QStringLiteral("insert into CONTADOR (CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID) values (:P, :T, :N)"),
                   {{QStringLiteral("P"), SchemaDatabase::kPrefixo}, {QStringLiteral("T"), table}, {QStringLiteral("N"), last}});
    }

    QString movementField(const char* key, const char* column)
    {
        const auto value = db.scalar(QStringLiteral("select %1 from VORAN_MOVTO where HANDLE25 = '%2'")
                                         .arg(QLatin1String(column), QLatin1String(key)));
        return !value || value->isNull() ? QStringLiteral("-") : value->asString().trimmed();
    }

    QStringList counters()
    {
        return rows(db, QStringLiteral("select NM_TABELA, NU_ULTIMO_ID from CONTADOR where NM_TABELA starting with 'VORAN_' "
                                       "order by NM_TABELA"));
    }

    QString columnType(const char* table, const char* column)
    {
        const auto columns = db.colunas(QLatin1String(table));
        const auto it = columns.find(QLatin1String(column));
        return it == columns.end() ? QStringLiteral("missing") : it->second;
    }

    SchemaDatabase db;
};

TEST_F(OlderDatabaseSteps, AgreementMovementsOfTheLast35DaysGetTheValueRowOfTheirBand)
{
    runLaterSteps();
    struct Case {
        const char* key;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        {"M310", "CTP08", "3 h 10 min lies in 03:00-06:00"},
        {"M300", "CTP07", "a band holds its end: exactly 3 h is 02:30-03:00"},
        {"M000", "ANTERIOR", "0 min lies in no band, a band's start being outside it; the old value stays"},
        {"M35D", "CTP08", "entered 35 days ago: still migrated"},
        {"M36D", "-", "entered 36 days ago: left alone"},
        {"M1D310", "CTP08", "whole days of a stay are not counted"},
        {"SEMCONV", "-", "no agreement"},
        {"ABERTO", "-", "not left yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(movementField(c.key, "FK_CONVENIOTABPRECO"), QLatin1String(c.expected)) << c.key;
    }
}

TEST_F(OlderDatabaseSteps, MovementsGetOperatorsIntegrationFlagAndTheFirstCashRegister)
{
    runLaterSteps();
    const QString user = fixedKey(1, 'I');
    for (const Movement& m : kMovements) {
        SCOPED_TRACE(m.key);
        EXPECT_EQ(movementField(m.key, "FK_USUARIO_ENTRADA"), user);
        EXPECT_EQ(movementField(m.key, "FK_USUARIO_SAIDA"), m.stayMinutes < 0 ? QStringLiteral("-") : user);
        EXPECT_EQ(movementField(m.key, "FK_CAIXA"), user);
        EXPECT_EQ(movementField(m.key, "FL_INTEGRACAO"), QStringLiteral("3"));
    }
    EXPECT_EQ(rows(db, QStringLiteral("select HANDLE25, FK_USUARIO, VL_ABERTURA, FL_STATUS, "
                                      "iif(DH_ABERTURA is null, 'sem', 'com') from CAIXA")),
              QStringList{user + QLatin1Char('|') + user + QStringLiteral("|0|0|com")});
    // Filled by the step that added it, the entry's operator is required from then on.
    EXPECT_EQ(columnType("VORAN_MOVTO", "FK_USUARIO_ENTRADA"), QStringLiteral("VARCHAR(25) ISO8859_1 PT_BR NOT NULL"));

    EXPECT_EQ(rows(db, QStringLiteral("select VL_PAGO, VL_TOTAL, FK_TABPRECOHORARIO from VORAN_MOVTO where HANDLE25 = 'PAGO'")),
              QStringList{QStringLiteral("10|12|") + fixedKey(3)});
}

TEST_F(OlderDatabaseSteps, RequiredColumnsOnTablesWithRowsStillComeIntoBeing)
{
    runLaterSteps();
    struct Case {
        const char* table;
        const char* column;
        const char* type;
    };
    // Nothing fills these on old rows, so they stay nullable rather than missing.
    const Case cases[] = {
        {"VORAN_CONTRATO_VEICULO", "NM_CONDUTOR", "VARCHAR(100) ISO8859_1 PT_BR NULL"},
        {"VORAN_MOVTO", "FL_STATUS", "INTEGER NULL"},
        {"VORAN_TABPRECOHORARIO", "FK_PLCONTA", "VARCHAR(25) ISO8859_1 PT_BR NULL"},
    };
    for (const Case& c : cases) EXPECT_EQ(columnType(c.table, c.column), QLatin1String(c.type)) << c.table << "." << c.column;
    EXPECT_EQ(rows(db, QStringLiteral("select HANDLE25, DE_PLACA, NM_CONDUTOR, FK_CATEGORIA from VORAN_CONTRATO_VEICULO")),
              QStringList{QStringLiteral("CV1|AAA0001|-|") + fixedKey(1)});
}

TEST_F(OlderDatabaseSteps, KeyCountersFollowTheRenamedTablesOnceOnly)
{
    runLaterSteps();
    EXPECT_EQ(counters(), (QStringList{QStringLiteral("VORAN_TABELAPRECO|3"), QStringLiteral("VORAN_TABPRECOHORARIO|15")}));
    EXPECT_EQ(db.db().getGenerator(SchemaDatabase::kPrefixo, QStringLiteral("VORAN_TABPRECOHORARIO")),
              SchemaDatabase::kPrefixo + QStringLiteral("0000000016"));

    // Run again, its record removed by hand: no table is renamed, so no counter moves.
    db.exec(QStringLiteral("delete from VERSAODB where NU_VERSAODB = '0.9.5'"));
    ASSERT_TRUE(TUp_0_9_5(db.ctx()).execute());
    EXPECT_EQ(counters(), (QStringList{QStringLiteral("VORAN_TABELAPRECO|3"), QStringLiteral("VORAN_TABPRECOHORARIO|16")}));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VORAN_TABPRECOHORARIO")), 15);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VORAN_TABELAPRECO")), 3);
}

TEST_F(OlderDatabaseSteps, AFailedBandMigrationKeepsNoUpdateAndRunsAgainAtTheNextStart)
{
    db.exec(QStringLiteral("create exception E_TESTE 'recusado pelo teste'"));
    db.exec(QStringLiteral("create trigger T_TESTE for VORAN_MOVTO before update as begin "
                           "if (new.HANDLE25 = 'M300') then exception E_TESTE; end"));

    EXPECT_FALSE(TUp_0_7_6(db.ctx()).execute());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '0.7.6'")), 0);
    EXPECT_EQ(movementField("M310", "FK_CONVENIOTABPRECO"), QStringLiteral("-"));
    EXPECT_TRUE(db.takeLog().join(QLatin1Char('\n')).contains(QLatin1String("recusado pelo teste")));

    db.exec(QStringLiteral("drop trigger T_TESTE"));
    EXPECT_TRUE(TUp_0_7_6(db.ctx()).execute());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB = '0.7.6'")), 1);
    EXPECT_EQ(movementField("M310", "FK_CONVENIOTABPRECO"), QStringLiteral("CTP08"));
    EXPECT_EQ(movementField("M300", "FK_CONVENIOTABPRECO"), QStringLiteral("CTP07"));
}

// Step 0.6.0 on a database whose VORAN_MOVTO an older release made and filled.
TEST(Step060OnOldMovements, TakeTheInstallationsCompanyUnlessItIsTheDefault)
{
    struct Case {
        const char* idEmpresa;
        const char* expected;
        const char* type;
    };
    const Case cases[] = {
        {"0000000000000000000000001", "-", "VARCHAR(25) ISO8859_1 PT_BR NULL"},
        {"I000000000000000000000007", "I000000000000000000000007", "VARCHAR(25) ISO8859_1 PT_BR NOT NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idEmpresa);
        SchemaDatabase db;
        db.ctx().idEmpresa = [&c] { return QString::fromLatin1(c.idEmpresa); };
        runBuilders(db.ctx());
        db.exec(QStringLiteral("create table VORAN_MOVTO (HANDLE25 CHAR(25) NOT NULL PRIMARY KEY, "
                               "DE_PLACA VARCHAR(8) NOT NULL, DH_ENTRADA TIMESTAMP NOT NULL)"));
        db.exec(QStringLiteral("insert into VORAN_MOVTO values ('VELHO', 'ABC1234', '2019-05-01 10:00')"));

        EXPECT_TRUE(TUp_0_6_0(db.ctx()).execute());

        EXPECT_EQ(rows(db, QStringLiteral("select HANDLE25, FK_EMPRESA from VORAN_MOVTO")),
                  QStringList{QStringLiteral("VELHO|") + QLatin1String(c.expected)});
        const auto columns = db.colunas(QStringLiteral("VORAN_MOVTO"));
        EXPECT_EQ(columns.at(QStringLiteral("FK_EMPRESA")), QLatin1String(c.type));
        // Required, but nothing fills it on old rows.
        EXPECT_EQ(columns.at(QStringLiteral("FK_SITUACAO")), QStringLiteral("VARCHAR(25) ISO8859_1 PT_BR NULL"));
    }
}

TEST(BandOfAStay, StartExcludedEndIncludedWholeDaysAndSecondsDropped)
{
    const std::vector<TUpFaixaHorario> bands = {
        {"B1", QTime(0, 0), QTime(0, 5)},
        {"B2", QTime(0, 5), QTime(3, 0)},
        {"B3", QTime(3, 0), QTime(6, 0)},
        {"B4", QTime(6, 0), QTime(9, 0)},
    };
    const std::vector<TUpValorConvenio> values = {{"V1", "B1"}, {"V2", "B2"}, {"V3", "B3"}};
    const QDateTime entry(QDate(2024, 3, 10), QTime(22, 30, 0));
    struct Case {
        const char* name;
        QDateTime exit;
        int minutes;
        const char* value;
    };
    const Case cases[] = {
        {"nothing at zero", entry, 0, ""},
        {"first minute", entry.addSecs(60), 1, "V1"},
        {"end of a band", entry.addSecs(180 * 60), 180, "V2"},
        {"seconds dropped", entry.addSecs(180 * 60 + 59), 180, "V2"},
        {"next band", entry.addSecs(181 * 60), 181, "V3"},
        {"a day and 3 h 10", entry.addDays(1).addSecs(190 * 60), 190, "V3"},
        {"band without a value row", entry.addSecs(7 * 60 * 60), 420, ""},
        {"beyond the last band", entry.addSecs(10 * 60 * 60), 600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int minutes = upMinutosPermanencia(entry, c.exit);
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_EQ(upConvTabPrecoDaPermanencia(bands, values, minutes), QLatin1String(c.value));
    }
}

}  // namespace
