// Datasets: fetched rows, navigation, display texts and table datasets that write back.

#include "platform/fb/dataset.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

namespace {

using qv::Currency;
using qv::fb::DataSet;
using qv::fb::Error;
using qv::fb::Statement;
using qv::fb::TableDataSet;
using qv::fb::Transaction;
using qv::fb::Value;

// BYID has a numeric key and columns of each displayed type; BYHANDLE has a text key, a blob and a
// computed column that no statement may write.
class DataSets : public ::testing::Test {
protected:
    // The rows are chosen for the searches below: 1 and 3 differ only in the case of the name, and
    // 2 has a null amount. Only row 1 has dates and times.
    void SetUp() override
    {
        qv::fb::Script(tmp.database()).executeText(QStringLiteral(
            "create table BYID (ID bigint not null primary key, NM varchar(30) character set ISO8859_1,\n"
            "  VL numeric(12,2), DH timestamp, DT date, HR time, ST smallint default 1 not null);\n"
            "create table BYHANDLE (HANDLE25 char(25) character set ISO8859_1 not null primary key,\n"
            "  NM varchar(30), TX blob sub_type 1 character set ISO8859_1,\n"
            "  NM_UPPER computed by (upper(NM)));\n"
            "insert into BYID (ID, NM, VL, DH, DT, HR) values (1, 'Cartão', 12.5, '2024-03-05 14:07:09', '2024-03-05', '08:09:10');\n"
            "insert into BYID (ID, NM, VL) values (2, 'Paraná', null);\n"
            "insert into BYID (ID, NM, VL) values (3, 'cartão', 0.1);\n"));
    }

    // The rows of a table as another transaction sees them.
    std::vector<qv::fb::Row> committed(const QString& select)
    {
        // A transaction of its own sees nothing that another one has not yet committed, which is
        // how the tests tell a posted change from a committed one. All rows are fetched before it
        // ends.
        Transaction tr(tmp.database());
        Statement st(tr, select);
        st.open();
        return st.fetchAll();
    }

    qv::test::TempDatabase tmp;
};

TEST_F(DataSets, NavigatesAndLocates)
{
    DataSet ds(tmp.database());
    ds.setSelectSql(QStringLiteral("select * from BYID where ID >= :FROM order by ID"));
    // The statement says :FROM; parameter names match whatever their case.
    ds.setParam(QStringLiteral("from"), 1);
    ds.open();
    EXPECT_EQ(3, ds.recordCount());
    EXPECT_FALSE(ds.eof());
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.fieldByName(QStringLiteral("nm")).asString();
    EXPECT_EQ((QStringList{QStringLiteral("Cartão"), QStringLiteral("Paraná"), QStringLiteral("cartão")}), names);
    // Three steps back from the end, one for each row, must stop at row 0 with bof set.
    ds.prior();
    ds.prior();
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(0, ds.currentIndex());

    // Values are compared across types: the text "2" finds the bigint 2, and ten cents find 0.1.
    // Null finds null, unlike in SQL. The options are first ignore case, then match a prefix;
    // "CARTÃO" without case fits rows 0 and 2, and the first wins.
    struct Case {
        const char* name;
        const char* field;
        Value value;
        qv::fb::LocateOptions options;
        int index;  // -1: not found, position kept
    } cases[] = {
        {"by id as text", "ID", Value("2"), {}, 1},
        {"by amount", "VL", Currency::fromCents(10), {}, 2},
        {"case counts", "NM", Value("CARTÃO"), {}, -1},
        {"case ignored", "NM", Value("CARTÃO"), {true, false}, 0},
        {"prefix", "NM", Value("Par"), {false, true}, 1},
        {"null", "VL", Value(), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each search starts from row 0, so the result does not hang on the case before.
        ds.moveTo(0);
        EXPECT_EQ(c.index >= 0, ds.locate(QString::fromLatin1(c.field), c.value, c.options));
        // A failed search expects index -1, which max turns into 0: the position must still be
        // where moveTo put it.
        EXPECT_EQ(std::max(c.index, 0), ds.currentIndex());
    }
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NOPE")), Error);
    EXPECT_EQ(Value(3), ds.row(2)[0]);

    // A second open runs the select again with the new value. With no rows, eof and bof are both
    // true, and reading a field throws instead of giving null.
    ds.setParam(QStringLiteral("FROM"), 99);
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    EXPECT_THROW(ds.fieldByName(QStringLiteral("ID")), Error);
}

TEST_F(DataSets, DisplayTextFollowsTheFormats)
{
    DataSet ds(tmp.database());
    ds.setSelectSql(QStringLiteral("select * from BYID order by ID"));
    ds.open();
    // The default formats leave out seconds, so 14:07:09 shows as 14:07. The amount 12.5 gets a
    // decimal comma and both its decimals.
    struct Case {
        const char* field;
        const char* text;
    } cases[] = {{"DH", "05/03/2024 14:07"}, {"DT", "05/03/2024"}, {"HR", "08:09"}, {"VL", "12,50"}, {"NM", "Cartão"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(QString::fromUtf8(c.text), ds.displayText(QString::fromLatin1(c.field)));
    }
    ds.next();
    // A null amount shows as nothing, not as "0,00".
    EXPECT_EQ(QString(), ds.displayText(QStringLiteral("VL")));
    // The first format is for timestamps and the second for dates. They apply to rows already
    // fetched, with no new open.
    ds.setDisplayFormats({QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("d/M/yy"), QStringLiteral("hh:mm:ss")});
    ds.first();
    EXPECT_EQ(QStringLiteral("2024-03-05 14:07:09"), ds.displayText(QStringLiteral("DH")));
    EXPECT_EQ(QStringLiteral("5/3/24"), ds.displayText(QStringLiteral("DT")));
}

TEST_F(DataSets, TableKeyedOnIdWritesEachChange)
{
    // No key column is named here, so ID serves as the key; the table name may be in small
    // letters.
    TableDataSet ds(tmp.database(), QStringLiteral("byid"));
    ds.openTable(QStringLiteral("order by ID"));
    // Built on a database, the dataset commits each change itself; built on a caller's
    // transaction, as in the next test, it does not.
    EXPECT_TRUE(ds.autoCommit());

    ds.append();
    ds.setFieldValue(QStringLiteral("ID"), 10);
    ds.setFieldValue(QStringLiteral("NM"), QStringLiteral("Ação"));
    // Raw units are finer than cents: 12345 is 1.2345, which numeric(12,2) stores as 1.23. The
    // dataset must show the stored amount after the post, not the one that was set.
    ds.setFieldValue(QStringLiteral("VL"), Currency::fromRaw(12345));
    // ST is NOT NULL, and its default would not help an insert that names the column with NULL.
    ds.setFieldValue(QStringLiteral("ST"), 1);
    ds.post();
    EXPECT_EQ(Value(Currency::fromCents(123)), ds.fieldByName(QStringLiteral("VL"))) << "refreshed as stored";

    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 2));
    ds.edit();
    ds.setFieldValue(QStringLiteral("ID"), 20);  // a new key goes through the old one
    ds.setFieldValue(QStringLiteral("VL"), Currency::fromCents(700));
    ds.post();

    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 3));
    ds.deleteRecord();
    // Three rows at the start, one appended and one deleted.
    EXPECT_EQ(3, ds.recordCount());

    // Nothing here calls commit, so finding all three changes from another transaction proves that
    // each was committed on its own. Row 1 was not touched and must be as it was.
    const auto rows = committed(QStringLiteral("select ID, NM, VL from BYID order by ID"));
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ((qv::fb::Row{1, "Cartão", Currency::fromCents(1250)}), rows[0]);
    EXPECT_EQ((qv::fb::Row{10, "Ação", Currency::fromCents(123)}), rows[1]);
    EXPECT_EQ((qv::fb::Row{20, "Paraná", Currency::fromCents(700)}), rows[2]);
}

TEST_F(DataSets, TableKeyedOnHandleInCallersTransaction)
{
    Transaction tr(tmp.database());
    TableDataSet ds(tr, QStringLiteral("BYHANDLE"), QStringLiteral("HANDLE25"));
    ds.openTable();
    EXPECT_FALSE(ds.autoCommit());
    // The server refuses a value for a computed column, so the generated insert has to leave it
    // out.
    EXPECT_FALSE(ds.insertSql().contains(QLatin1String("NM_UPPER"))) << "computed column written";
    // As long as the char(25) column, so it comes back without padding blanks and compares equal
    // below.
    const QString key = QStringLiteral("1000000000000000000000001");
    ds.append();
    ds.setFieldValue(QStringLiteral("HANDLE25"), key);
    ds.setFieldValue(QStringLiteral("NM"), QStringLiteral("São Paulo"));
    ds.setFieldValue(QStringLiteral("TX"), QStringLiteral("observação longa"));
    ds.post();
    // NM_UPPER was never set here: its value shows that post reads the row back from the server.
    EXPECT_EQ(Value("SÃO PAULO"), ds.fieldByName(QStringLiteral("NM_UPPER")));
    EXPECT_TRUE(committed(QStringLiteral("select * from BYHANDLE")).empty()) << "left to the caller";

    ds.edit();
    ds.setFieldValue(QStringLiteral("NM"), QStringLiteral("Curitiba"));
    ds.post();
    // Makes the insert and the edit visible to others while the dataset stays open in the same
    // transaction. Without it the update from the other transaction below would find no row.
    tr.commitRetaining();
    auto rows = committed(QStringLiteral("select HANDLE25, NM, TX from BYHANDLE"));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ((qv::fb::Row{key, "Curitiba", "observação longa"}), rows[0]);

    {  // a change made elsewhere shows after refreshRecord
        Transaction other(tmp.database());
        Statement(other, QStringLiteral("update BYHANDLE set NM = 'Belém'")).execute();
        other.commit();
    }
    // The refresh must see a commit made after tr began; a transaction that held on to its
    // snapshot would still give "Curitiba".
    ds.refreshRecord();
    EXPECT_EQ(Value("Belém"), ds.fieldByName(QStringLiteral("NM")));

    ds.deleteRecord();
    tr.commit();
    EXPECT_TRUE(committed(QStringLiteral("select * from BYHANDLE")).empty());
}

TEST_F(DataSets, UpdateOfAVanishedRowIsReported)
{
    TableDataSet ds(tmp.database(), QStringLiteral("BYID"));
    ds.openTable(QStringLiteral("where ID = :ID"));
    EXPECT_TRUE(ds.isEmpty());  // no parameter: ID = NULL, an empty dataset to append to
    ds.setParam(QStringLiteral("ID"), 1);
    ds.open();
    ASSERT_EQ(1, ds.recordCount());
    {
        Transaction other(tmp.database());
        Statement(other, QStringLiteral("delete from BYID where ID = 1")).execute();
        other.commit();
    }
    // Editing starts from the row already fetched, so the loss shows only when post updates by key
    // and no row matches.
    ds.edit();
    ds.setFieldValue(QStringLiteral("NM"), QStringLiteral("x"));
    EXPECT_THROW(ds.post(), Error);
    // The failed post keeps the edit open, so the caller can still choose what to do with the
    // typed values. Cancel then brings back the fetched ones, although the row is gone from the
    // table.
    EXPECT_EQ(DataSet::State::Edit, ds.state());
    ds.cancel();
    EXPECT_EQ(Value("Cartão"), ds.fieldByName(QStringLiteral("NM")));
}

TEST_F(DataSets, GeneratedStatementsWriteOnlySelectedColumns)
{
    DataSet ds(tmp.database());
    ds.setSelectSql(QStringLiteral("select ID, NM from BYID where ID = 1"));
    ds.open();
    // Takes the table and its key columns; the statements are built for the columns that the
    // select returns.
    ds.generateModifySql(QStringLiteral("BYID"), {QStringLiteral("ID")});
    ds.edit();
    ds.setFieldValue(QStringLiteral("NM"), QStringLiteral("Outro"));
    ds.post();
    const auto rows = committed(QStringLiteral("select NM, VL from BYID where ID = 1"));
    // VL was not selected and so is unknown to the dataset. An update that wrote it anyway would
    // lose the 12.50.
    EXPECT_EQ((qv::fb::Row{"Outro", Currency::fromCents(1250)}), rows.at(0));

    EXPECT_THROW(ds.generateModifySql(QStringLiteral("NO_TABLE"), {QStringLiteral("ID")}), Error);
    // VL exists in BYID but is not in the select, so the dataset has no value by which to find the
    // row.
    EXPECT_THROW(ds.generateModifySql(QStringLiteral("BYID"), {QStringLiteral("VL")}), Error);
    // The table name becomes part of the SQL text, so one that holds more than a name is refused
    // in the constructor.
    EXPECT_THROW(TableDataSet(tmp.database(), QStringLiteral("BYID; drop table BYID")), Error);
}

}  // namespace
