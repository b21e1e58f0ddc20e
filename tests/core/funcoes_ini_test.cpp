#include "core/ZTK_FuncoesINI.h"
#include "platform/ini/file_io.h"
#include "tests/platform/ini/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

class FuncoesIniTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString file() const { return tmp.path() + "/CONFIG.INI"; }
    QByteArray bytes() const { return qv::ini::readWholeFile(file()).value_or("<missing>"); }
    void put(const QByteArray& text) const
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QTemporaryDir tmp;
    const TZTK_FuncoesINI ini;
};

}  // namespace

// A read answers the value or the default; a missing or empty value writes the default back.
TEST_F(FuncoesIniTest, ReadsWriteTheDefaultBackAndListsAreCountedKeys)
{
    using Op = std::function<QString(const TZTK_FuncoesINI&, const QString&)>;
    const Op getIdGenerator = [](const TZTK_FuncoesINI& i, const QString& f) {
        return i.getINIParam(f, "USER", "IDGENERATOR", "100000000000000");
    };
    const Op getList = [](const TZTK_FuncoesINI& i, const QString& f) {
        return i.getStringListOfArqINI(f, "DEFBACKUPLISTFILE").join('|').prepend('<').append('>');
    };
    struct Case { const char* name; QByteArray before; Op op; QString answer; QByteArray after; };
    const Case cases[] = {
        {"missing file is created with the default", "<missing>", getIdGenerator, "100000000000000",
         "[USER]\r\nIDGENERATOR=100000000000000\r\n"},
        {"empty value is overwritten", "[USER]\r\nIDGENERATOR=\r\nIDFILIAL=7\r\n", getIdGenerator, "100000000000000",
         "[USER]\r\nIDGENERATOR=100000000000000\r\nIDFILIAL=7\r\n"},
        {"blank value is empty to the reader", "[USER]\r\nIDGENERATOR=   \r\n", getIdGenerator, "100000000000000",
         "[USER]\r\nIDGENERATOR=100000000000000\r\n"},
        {"value answered as the reader gives it, file untouched", "[user]\r\nidgenerator =  200 \r\n", getIdGenerator,
         "200", "[user]\r\nidgenerator =  200 \r\n"},
        {"quoted blanks are a value", "[USER]\r\nIDGENERATOR=\" 3 \"\r\n", getIdGenerator, " 3 ",
         "[USER]\r\nIDGENERATOR=\" 3 \"\r\n"},
        {"empty default written as an empty value", "<missing>",
         [](const TZTK_FuncoesINI& i, const QString& f) { return i.getINIParam(f, "A", "K", ""); }, "", "[A]\r\nK=\r\n"},
        {"no list: CountParam -1 written", "<missing>", getList, "<>", "[DEFBACKUPLISTFILE]\r\nCountParam=-1\r\n"},
        {"CountParam 0: empty list, nothing more written", "[DEFBACKUPLISTFILE]\r\nCountParam=0\r\n", getList, "<>",
         "[DEFBACKUPLISTFILE]\r\nCountParam=0\r\n"},
        {"CountParam 3 with only key 0: missing entries empty and written",
         "[DEFBACKUPLISTFILE]\r\nCountParam=3\r\n0=a.fdb\r\n", getList, "<a.fdb||>",
         "[DEFBACKUPLISTFILE]\r\nCountParam=3\r\n0=a.fdb\r\n1=\r\n2=\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        if (c.before != "<missing>") put(c.before);
        EXPECT_EQ(c.op(ini, file()), c.answer);
        EXPECT_EQ(bytes(), c.after);
    }
}

TEST_F(FuncoesIniTest, NonNumericCountIsTheOnlyErrorACallerSees)
{
    put("[L]\r\nCountParam=abc\r\n");
    EXPECT_THROW(ini.getStringListOfArqINI(file(), "L"), std::invalid_argument);

    // A write into a missing folder is swallowed: the read still answers its default.
    const QString nowhere = tmp.path() + "/missing/CONFIG.INI";
    EXPECT_EQ(ini.getINIParam(nowhere, "USER", "IDGENERATOR", "1"), "1");
    EXPECT_NO_THROW(ini.setINIParam(nowhere, "USER", "IDGENERATOR", "1"));

    // The utility class's variant raises the same failure.
    const TZTK_FuncoesINI raising(TZTK_FuncoesINI::WriteErrors::Raise);
    EXPECT_THROW(raising.getINIParam(nowhere, "USER", "IDGENERATOR", "1"), qv::ini::FileError);
}

TEST_F(FuncoesIniTest, ListWriteLeavesKeysOfALongerEarlierList)
{
    ini.setStrinListToArqINI(file(), "L", {"a", "b", "c"});
    ini.setStrinListToArqINI(file(), "L", {"x"});
    EXPECT_EQ(bytes(), "[L]\r\nCountParam=1\r\n0=x\r\n1=b\r\n2=c\r\n");
    EXPECT_EQ(ini.getStringListOfArqINI(file(), "L"), QStringList{"x"});

    ini.deleteINIParam(file(), "l", "1");
    EXPECT_EQ(bytes(), "[L]\r\nCountParam=1\r\n0=x\r\n2=c\r\n");
}
