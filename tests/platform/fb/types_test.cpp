// Every column type the system stores goes in and comes back unchanged, through a UTF8
// connection to an ISO8859_1 database.

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

namespace {

using qv::Currency;
using qv::fb::Statement;
using qv::fb::Transaction;
using qv::fb::Value;

class ColumnTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Transaction tr(tmp.database());
        Statement(tr, QStringLiteral(
            "create table T (ID bigint not null primary key, SI smallint, I integer, BI bigint, "
            "M numeric(12,2), M4 numeric(18,4), D double precision, DT date, TM time, TS timestamp, "
            "VC varchar(60) character set ISO8859_1 collate PT_BR, "
            "CH char(10) character set ISO8859_1, TX blob sub_type 1 character set ISO8859_1, "
            "BL blob sub_type 0)")).execute();
        tr.commit();
    }

    // Writes one column of row ID and reads it back in another transaction.
    Value roundTrip(const QString& column, const Value& in)
    {
        static int id = 0;
        ++id;
        {
            Transaction tr(tmp.database());
            Statement ins(tr, QStringLiteral("insert into T (ID, %1) values (:ID, :V)").arg(column));
            ins.setParam(QStringLiteral("ID"), id);
            ins.setParam(QStringLiteral("V"), in);
            EXPECT_EQ(1, ins.execute());
            tr.commit();
        }
        Transaction tr(tmp.database());
        Statement sel(tr, QStringLiteral("select %1 from T where ID = :ID").arg(column));
        sel.setParam(QStringLiteral("id"), id);
        sel.execute();
        EXPECT_FALSE(sel.eof());
        return sel.field(0);
    }

    qv::test::TempDatabase tmp;
};

TEST_F(ColumnTypes, ValuesComeBackAsWritten)
{
    const QByteArray megabyte = [] {
        QByteArray b(1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < b.size(); ++i)
            b[i] = char((i * 7 + i / 251) & 0xff);
        return b;
    }();
    const QString longText = QString(20000, u'x') + QStringLiteral("Cartão Paraná ç");
    struct Case {
        const char* name;
        const char* column;
        Value in;
        Value out;
    } cases[] = {
        {"smallint", "SI", Value(-32768), Value(-32768)},
        {"integer", "I", Value(2147483647), Value(2147483647)},
        {"bigint", "BI", Value(qint64(-9000000000000000000)), Value(qint64(-9000000000000000000))},
        {"money keeps cents", "M", Currency::fromCents(1234567), Currency::fromCents(1234567)},
        {"money rounds half up", "M", Currency::fromRaw(10050), Currency::fromRaw(10100)},
        {"money rounds half away from zero", "M", Currency::fromRaw(-10050), Currency::fromRaw(-10100)},
        {"money rounds down", "M", Currency::fromRaw(10049), Currency::fromRaw(10000)},
        {"money from whole number", "M", Value(15), Currency::fromInt(15)},
        {"money from text with comma", "M", Value("12,345"), Currency::fromRaw(123500)},
        {"four decimals", "M4", Currency::fromRaw(-12345678901234), Currency::fromRaw(-12345678901234)},
        {"double", "D", Value(0.1), Value(0.1)},
        {"integer from text", "I", Value("12"), Value(12)},
        {"date", "DT", QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {"old date", "DT", QDate(1858, 11, 16), QDate(1858, 11, 16)},
        {"time with milliseconds", "TM", QTime(23, 59, 58, 123), QTime(23, 59, 58, 123)},
        {"timestamp", "TS", QDateTime(QDate(2023, 12, 31), QTime(13, 45, 7)),
         QDateTime(QDate(2023, 12, 31), QTime(13, 45, 7))},
        {"timestamp from date", "TS", QDate(2023, 1, 2), QDateTime(QDate(2023, 1, 2), QTime(0, 0))},
        {"accented varchar", "VC", Value("Cartão Paraná Ação"), Value("Cartão Paraná Ação")},
        {"char comes back padded", "CH", Value("Cartão"), Value("Cartão    ")},
        {"empty varchar is not null", "VC", Value(""), Value("")},
        {"text blob with accents", "TX", longText, longText},
        {"binary blob of one megabyte", "BL", megabyte, megabyte},
        {"empty binary blob", "BL", QByteArray(""), QByteArray("")},
        {"null money", "M", Value(), Value()},
        {"null date", "DT", QDate(), Value()},
        {"null blob", "TX", Value(), Value()},
        {"null varchar", "VC", Value(), Value()},
        {"blank text to number is null", "I", Value("  "), Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value got = roundTrip(QString::fromLatin1(c.column), c.in);
        EXPECT_EQ(c.out, got) << got.asString().left(80).toStdString();
    }
}

TEST_F(ColumnTypes, ValuesThatDoNotFitAreRefused)
{
    struct Case {
        const char* name;
        const char* column;
        Value in;
    } cases[] = {
        {"text longer than the column", "VC", Value(QString(61, u'a'))},
        {"smallint overflow", "SI", Value(40000)},
        {"not a number", "I", Value("12a")},
        {"not a date", "DT", Value("31/02/2024")},
        {"money beyond 18 digits", "M4", Value(qint64(4000000000000000000))},
    };
    int id = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction tr(tmp.database());
        Statement ins(tr, QStringLiteral("insert into T (ID, %1) values (:ID, :V)").arg(QLatin1String(c.column)));
        ins.setParam(QStringLiteral("ID"), ++id);
        ins.setParam(QStringLiteral("V"), c.in);
        EXPECT_THROW(ins.execute(), qv::fb::Error);
    }
}

TEST_F(ColumnTypes, ColumnsDescribeTheirTypes)
{
    Transaction tr(tmp.database());
    Statement st(tr, QStringLiteral("select M, M4, CH, VC, TX, BL, TS from T"));
    st.prepare();
    const auto& c = st.columns();
    ASSERT_EQ(7u, c.size());
    EXPECT_EQ(2, c[0].scale);
    EXPECT_EQ(4, c[1].scale);
    EXPECT_EQ(qv::fb::SqlType::Char, c[2].type);
    EXPECT_EQ(10, c[2].charLength);
    EXPECT_EQ(60, c[3].charLength);
    EXPECT_TRUE(c[4].isTextBlob());
    EXPECT_EQ(qv::fb::SqlType::Blob, c[5].type);
    EXPECT_FALSE(c[5].isTextBlob());
    EXPECT_EQ(QStringLiteral("TS"), c[6].name);
    EXPECT_EQ(QStringLiteral("T"), c[6].relation);
}

}  // namespace
