/*
 * Checks the spreadsheet writer by comparing the exact bytes it leaves on disk, and checks what
 * happens to the target file when an export succeeds, is abandoned or cannot start. Each test gets
 * its own temporary folder. The helper written() runs a few writer calls, closes the writer and
 * reads the file back, so the cases need only a lambda and the expected bytes. The later tests use
 * the writer directly, because they need it to fail or to be destroyed without close().
 */
#include "services/un_XLSExport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <functional>

namespace {

using qv::TXLSWriter;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);   // blanks between the bytes are skipped
}

// A file that cannot be opened reads as an empty array, the same as an empty file, so tests that
// care about the difference also check that the file exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so files do not carry over between tests. Within
// one test they do, since path() returns the same name on each call.
class XlsWriterTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name = QStringLiteral("relatorio.xls")) const { return m_dir.filePath(name); }

    // The bytes of a file holding only what `write` puts out.
    QByteArray written(const std::function<void(TXLSWriter&)>& write) const
    {
        {
            // The inner block destroys the writer before the file is read. close() is what puts
            // the file in place; a writer dropped without it leaves the target as it was.
            TXLSWriter w(path());
            write(w);
            w.close();
        }
        return readAll(path());
    }

    QStringList filesInDir() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
};

TEST_F(XlsWriterTest, SmallSheetByteForByte)
{
    const QByteArray bytes = written([](TXLSWriter& w) {
        w.WriteBOF();
        w.WriteCodePage();
        w.WriteDimension();
        w.CellStr(0, 0, QStringLiteral("Placa"));
        w.CellWord(1, 0, 42);
        w.CellDouble(1, 1, 12.5);
        w.CellStr(1, 2, QStringLiteral("S\u00E3o Jos\u00E9"));
        w.WriteEOF();
    });

    // A record is a two-byte type, a two-byte length of what follows, then the data, low byte
    // first. In a cell the data is row, column, three attribute bytes and the value. "Placa" has 4
    // + 3 + 1 + 5 = 13 bytes, hence 0d 00, where the 1 is the length byte of the text.
    const QByteArray expected =
        hex("09 08 06 00  00 00 10 00 00 00")                                    // BOF, worksheet
        + hex("42 00 02 00  e4 04")                                              // code page 1252
        + hex("00 00 08 00  00 00 ff ff 00 00 64 00")                            // dimensions
        + hex("04 00 0d 00  00 00 00 00  00 00 00  05 50 6c 61 63 61")           // "Placa"
        + hex("02 00 09 00  01 00 00 00  00 00 00  2a 00")                       // 42
        + hex("03 00 0f 00  01 00 01 00  00 00 00  00 00 00 00 00 00 29 40")     // 12.5
        + hex("04 00 10 00  01 00 02 00  00 00 00  08 53 e3 6f 20 4a 6f 73 e9")  // "São José"
        + hex("0a 00 00 00");                                                    // EOF
    // Compared as spaced hex so that a mismatch prints readable bytes.
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST_F(XlsWriterTest, CellsThatReadBackAsWritten)
{
    struct Case {
        const char* name;
        std::function<void(TXLSWriter&)> write;
        QByteArray expected;
    };
    const QString text255(255, QLatin1Char('a'));
    // The text length is a single byte, so 256 characters would wrap to 0 without the cut to 255.
    // Integers from 0 to 65535 use the two-byte record and others an eight-byte double: 70000
    // would wrap to 4464 in 16 bits. Currency raw values have four decimals, so 197500 is written
    // as 19.75. The last character of the Windows-1252 case takes two UTF-16 units yet must give
    // one question mark, which makes the text length 3.
    const Case cases[] = {
        {"text over 255 characters is cut to 255",
         [](TXLSWriter& w) { w.CellStr(0, 0, QString(300, QLatin1Char('a'))); },
         hex("04 00 07 01  00 00 00 00  00 00 00  ff") + QByteArray(255, 'a')},
        {"text of 256 characters is not emptied",
         [](TXLSWriter& w) { w.CellStr(0, 0, QString(256, QLatin1Char('a'))); },
         hex("04 00 07 01  00 00 00 00  00 00 00  ff") + QByteArray(255, 'a')},
        {"empty text",
         [](TXLSWriter& w) { w.CellStr(3, 4, QString()); },
         hex("04 00 08 00  03 00 04 00  00 00 00  00")},
        {"characters outside Windows-1252 become one '?' each",
         [](TXLSWriter& w) { w.CellStr(0, 0, QStringLiteral("\u20AC\u4E2D\U0001F697")); },
         hex("04 00 0b 00  00 00 00 00  00 00 00  03 80 3f 3f")},
        {"integer at the top of 16 bits",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(65535)); },
         hex("02 00 09 00  00 00 00 00  00 00 00  ff ff")},
        {"integer over 16 bits is a number, not wrapped",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(70000)); },
         hex("03 00 0f 00  00 00 00 00  00 00 00  00 00 00 00 00 17 f1 40")},
        {"negative integer is a number",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(static_cast<short>(-1))); },
         hex("03 00 0f 00  00 00 00 00  00 00 00  00 00 00 00 00 00 f0 bf")},
        {"64-bit integer is a number, not an empty cell",
         [](TXLSWriter& w) { w.WriteField(2, 1, QVariant(qlonglong(10000000000))); },
         hex("03 00 0f 00  02 00 01 00  00 00 00  00 00 00 20 5f a0 02 42")},
        {"currency is a number",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant::fromValue(qv::Currency::fromRaw(197500))); },
         hex("03 00 0f 00  00 00 00 00  00 00 00  00 00 00 00 00 c0 33 40")},
        {"large currency keeps its four decimals as far as a double can",
         [](TXLSWriter& w) { w.CellCurrency(0, 0, qv::Currency::fromRaw(123456789012345)); },
         hex("03 00 0f 00  00 00 00 00  00 00 00  42 e0 a9 e1 e0 fe 06 42")},
        {"double field",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(0.1)); },
         hex("03 00 0f 00  00 00 00 00  00 00 00  9a 99 99 99 99 99 b9 3f")},
        {"date as text",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(QDate(2026, 3, 5))); },
         hex("04 00 12 00  00 00 00 00  00 00 00  0a") + "05/03/2026"},
        {"date-time as text",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)))); },
         hex("04 00 1b 00  00 00 00 00  00 00 00  13") + "05/03/2026 14:07:09"},
        {"Boolean as text",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(true)); },
         hex("04 00 0c 00  00 00 00 00  00 00 00  04") + "True"},
        {"null number is an empty cell, not 0",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(QMetaType::fromType<int>())); },
         hex("04 00 08 00  00 00 00 00  00 00 00  00")},
        {"unknown type is an empty cell",
         [](TXLSWriter& w) { w.WriteField(0, 0, QVariant(QByteArray("\x01\x02"))); },
         hex("04 00 08 00  00 00 00 00  00 00 00  00")},
        {"protection, borders and the first alignment present",
         [](TXLSWriter& w) {
             // Flags combine, but the record has room for one alignment, so acRight is dropped
             // beside acCenter.
             w.CellWord(0, 0, 1, {qv::acHidden, qv::acLocked, qv::acShaded, qv::acTopBorder, qv::acCenter, qv::acRight});
         },
         hex("02 00 09 00  00 00 00 00  c0 00 a2  01 00")},
        {"fill alone",
         [](TXLSWriter& w) { w.CellWord(0, 0, 1, {qv::acFill, qv::acLeftBorder, qv::acBottomBorder, qv::acRightBorder}); },
         hex("02 00 09 00  00 00 00 00  00 00 5c  01 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.write).toHex(' '), c.expected.toHex(' '));
    }
}

TEST_F(XlsWriterTest, ReplacesAnExistingFileEntirely)
{
    {
        // The old content is far longer than the 4 new bytes, so anything left of it would show.
        // The block closes the file before the writer replaces it.
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }

    const QByteArray bytes = written([](TXLSWriter& w) { w.WriteEOF(); });

    EXPECT_EQ(bytes, hex("0a 00 00 00"));
    // The folder must hold the report alone, with no working file left beside it.
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("relatorio.xls")});
}

TEST_F(XlsWriterTest, AnExportThatFailsHalfWayLeavesNoFileBehind)
{
    struct Case {
        const char* name;
        // Null and empty differ here: isNull() decides whether a file is created at all.
        QByteArray before;   // null: no file before the export
    };
    const Case cases[] = {
        {"new file is not created", QByteArray()},
        {"earlier file is kept as it was", QByteArray("earlier export")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, since both share one path.
        QFile::remove(path());
        if (!c.before.isNull()) {
            QFile old(path());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(c.before);
        }

        try {
            TXLSWriter w(path());
            w.WriteBOF();
            w.CellStr(0, 0, QStringLiteral("Placa"));
            // Leaving the block destroys the writer with records already written but close() not
            // called, which is how an export breaks off in the middle.
            throw std::runtime_error("dataset lost its connection");
        } catch (const std::runtime_error&) {
        }

        // Needed beside the content check, which alone cannot tell an absent file from an empty
        // one.
        EXPECT_EQ(QFile::exists(path()), !c.before.isNull());
        EXPECT_EQ(readAll(path()), c.before);
        EXPECT_EQ(filesInDir().size(), c.before.isNull() ? 0 : 1);
    }
}

TEST_F(XlsWriterTest, AFileThatCannotBeCreatedIsReported)
{
    // The folder "missing" does not exist, so the constructor itself must throw, before any record
    // is written.
    EXPECT_THROW(TXLSWriter w(path(QStringLiteral("missing/relatorio.xls"))), qv::XlsWriteError);
    EXPECT_TRUE(filesInDir().isEmpty());
}

}  // namespace
