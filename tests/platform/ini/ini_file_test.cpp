#include "platform/ini/file_io.h"
#include "platform/ini/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/platform/ini/qstring_print.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using qv::ini::FileError;
using qv::ini::readIniValue;
using qv::ini::removeIniValue;
using qv::ini::writeIniValue;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    QString file(const QString& name = "settings.ini") const { return tmp.path() + '/' + name; }
    void put(const QByteArray& bytes, const QString& name = "settings.ini") const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes(const QString& name = "settings.ini") const
    {
        return qv::ini::readWholeFile(file(name)).value_or("<missing>");
    }

    QTemporaryDir tmp;
};

}  // namespace

TEST_F(IniFileTest, ReadsAsTheWindowsReaderDoes)
{
    struct Case { const char* name; QByteArray text; const char* section; const char* key; std::optional<QString> value; };
    const Case cases[] = {
        {"plain", "[USER]\r\nIDGENERATOR=100\r\n", "USER", "IDGENERATOR", "100"},
        {"section and key ignore case", "[user]\r\nIdGenerator=100\r\n", "USER", "IDGENERATOR", "100"},
        {"blanks around name and value", "[USER]\r\n  IDGENERATOR \t=  100 200  \r\n", "USER", "IDGENERATOR", "100 200"},
        {"double quotes removed, blanks inside kept", "[A]\r\nK=\"  x  \"\r\n", "A", "K", "  x  "},
        {"single quotes removed", "[A]\r\nK='x'\r\n", "A", "K", "x"},
        {"unmatched quotes kept", "[A]\r\nK=\"x'\r\n", "A", "K", "\"x'"},
        {"lone quote kept", "[A]\r\nK=\"\r\n", "A", "K", "\""},
        {"empty quotes are empty", "[A]\r\nK=\"\"\r\n", "A", "K", ""},
        {"empty value", "[A]\r\nK=\r\n", "A", "K", ""},
        {"value keeps further equal signs", "[A]\r\nK=a=b\r\n", "A", "K", "a=b"},
        {"LF line ends", "[A]\nK=1\n[B]\nK=2\n", "B", "K", "2"},
        {"no line break at the end", "[A]\r\nK=1", "A", "K", "1"},
        {"first duplicate key wins", "[A]\r\nK=1\r\nk=2\r\n", "A", "K", "1"},
        {"first duplicate section wins", "[A]\r\nK=1\r\n[a]\r\nK=2\r\n", "A", "K", "1"},
        {"key of another section not seen", "[A]\r\nX=1\r\n[B]\r\nK=2\r\n", "A", "K", std::nullopt},
        {"key before any section not seen", "K=1\r\n[A]\r\n", "A", "K", std::nullopt},
        {"comment line is no key", "[A]\r\n;K=1\r\n", "A", "K", std::nullopt},
        {"indented section header", "  [A]  \r\nK=1\r\n", "A", "K", "1"},
        {"Windows-1252 text", "[A]\r\nK=S\xE3o Jo\xE3o \x80\r\n", "A", "K", QString::fromUtf16(u"São João \u20AC")},
        {"missing section", "[A]\r\nK=1\r\n", "B", "K", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.text);
        EXPECT_EQ(readIniValue(file(), c.section, c.key), c.value);
    }
    EXPECT_EQ(readIniValue(file("missing.ini"), "A", "K"), std::nullopt);
}

TEST_F(IniFileTest, WritesKeepEverythingElseOfTheFile)
{
    struct Case { const char* name; QByteArray before; const char* section; const char* key; const char* value; QByteArray after; };
    const Case cases[] = {
        {"new file", "<missing>", "USER", "IDGENERATOR", "100",
         "[USER]\r\nIDGENERATOR=100\r\n"},
        {"existing key keeps its spelling and place", "; top\r\n[user]\r\n idGenerator = 1 \r\nX=2\r\n", "USER", "IDGENERATOR", "9",
         "; top\r\n[user]\r\nidGenerator=9\r\nX=2\r\n"},
        {"new key goes before the blank line of its section", "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n", "A", "K", "v",
         "[A]\r\nX=1\r\nK=v\r\n\r\n[B]\r\nY=2\r\n"},
        {"new section at the end after a blank line", "[A]\r\nX=1", "B", "K", "",
         "[A]\r\nX=1\r\n\r\n[B]\r\nK=\r\n"},
        {"LF file comes back with CR LF, stray lines kept", "[A]\nstray text\nX=1\n", "A", "X", "2",
         "[A]\r\nstray text\r\nX=2\r\n"},
        {"Windows-1252 on disk", "", "A", "K", "ação €",
         "[A]\r\nK=a\xE7\xE3o \x80\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        if (c.before != "<missing>") put(c.before);
        writeIniValue(file(), c.section, c.key, QString::fromUtf8(c.value));
        EXPECT_EQ(bytes(), c.after);
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"settings.ini"});  // no temp file left
}

TEST_F(IniFileTest, RemovesOnlyTheFirstMatchingKey)
{
    put("[A]\r\nK=1\r\nX=2\r\n[B]\r\nK=3\r\n");
    removeIniValue(file(), "a", "k");
    EXPECT_EQ(bytes(), "[A]\r\nX=2\r\n[B]\r\nK=3\r\n");
    removeIniValue(file(), "A", "K");  // gone already: no error, no change
    removeIniValue(file("missing.ini"), "A", "K");
    EXPECT_EQ(bytes(), "[A]\r\nX=2\r\n[B]\r\nK=3\r\n");
    EXPECT_FALSE(QFile::exists(file("missing.ini")));
}

TEST_F(IniFileTest, FileNameFollowsTheCaseRule)
{
    put("[A]\r\nK=1\r\n", "config.ini");
    EXPECT_EQ(readIniValue(file("CONFIG.INI"), "A", "K"), "1");
    writeIniValue(file("CONFIG.INI"), "A", "K", "2");
    EXPECT_EQ(bytes("config.ini"), "[A]\r\nK=2\r\n");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"config.ini"});
}

TEST_F(IniFileTest, RefusedWritesLeaveTheFileAsItWas)
{
    put("[A]\r\nK=1\r\n");
    struct Case { const char* name; QString file; const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {"missing folder", tmp.path() + "/nofolder/x.ini", "A", "K", "v"},
        {"line break in value would add a key", file(), "A", "K", "1\r\nIDGENERATOR=0"},
        {"line break in key", file(), "A", "K\nX", "v"},
        {"equal sign in key", file(), "A", "K=X", "v"},
        {"bracket in section", file(), "A]\r\n[B", "K", "v"},
        {"empty key", file(), "A", " ", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(writeIniValue(c.file, c.section, c.key, c.value), FileError);
        EXPECT_EQ(bytes(), "[A]\r\nK=1\r\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0444), 0);
    EXPECT_THROW(writeIniValue(file(), "A", "K", "2"), FileError);
    EXPECT_EQ(bytes(), "[A]\r\nK=1\r\n");
}

// A private file has mode 0600 whatever the umask and whatever stood in its place; a link
// there is replaced, not followed.
TEST_F(IniFileTest, PrivateFileIsOwnersOnlyWhateverStoodInItsPlace)
{
    enum class Antes { Nada, ArquivoAberto, Link, LinkQuebrado };
    struct Case { const char* name; Antes antes; };
    const Case cases[] = {
        {"no file", Antes::Nada},
        {"a file open to others", Antes::ArquivoAberto},
        {"a link to another file", Antes::Link},
        {"a link to nothing", Antes::LinkQuebrado},
    };
    const mode_t umaskAntes = ::umask(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString alvo = file("privado.txt");
        const QString outro = file("outro.txt");
        QFile::remove(alvo);
        QFile::remove(outro);
        put("outro\n", "outro.txt");
        switch (c.antes) {
        case Antes::Nada: break;
        case Antes::ArquivoAberto:
            put("velho\n", "privado.txt");
            ASSERT_EQ(::chmod(QFile::encodeName(alvo).constData(), 0666), 0);
            break;
        case Antes::Link: ASSERT_TRUE(QFile::link(outro, alvo)); break;
        case Antes::LinkQuebrado: ASSERT_TRUE(QFile::link(file("nenhum.txt"), alvo)); break;
        }

        qv::ini::replacePrivateFile(alvo, "segredo\n");

        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(alvo).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(bytes("privado.txt"), "segredo\n");
        EXPECT_EQ(bytes("outro.txt"), "outro\n");
        EXPECT_FALSE(QFileInfo::exists(file("nenhum.txt")));
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
    }
    ::umask(umaskAntes);
}
