#include "platform/ini/path_case.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/platform/ini/qstring_print.h"

#include <gtest/gtest.h>

using qv::ini::CreateLevels;
using qv::ini::makeFolderCase;
using qv::ini::resolvePathCase;

namespace {

// root/conf/config.ini, root/Log and root/LOG side by side, root/bin/
class PathCaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        ASSERT_TRUE(QDir(root).mkpath("conf"));
        ASSERT_TRUE(QDir(root).mkpath("Log"));
        ASSERT_TRUE(QDir(root).mkpath("LOG"));
        ASSERT_TRUE(QDir(root).mkpath("bin"));
        QFile f(root + "/conf/config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList entries() const
    {
        QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort(Qt::CaseSensitive);
        return names;
    }

    QTemporaryDir tmp;
    QString root;
};

}  // namespace

TEST_F(PathCaseTest, ResolvesEachComponentToTheExistingEntry)
{
    struct Case { const char* name; QString path; QString expected; };
    const Case cases[] = {
        {"folder and file in other case", "/CONF/CONFIG.INI", "/conf/config.ini"},
        {"exact name wins over a case variant", "/LOG", "/LOG"},
        {"first variant in byte order when none is exact", "/log", "/LOG"},
        {"missing tail kept as given", "/BIN/Sub/File.txt", "/bin/Sub/File.txt"},
        {"missing component stops the lookup", "/New/CONF", "/New/CONF"},
        {"trailing slash kept", "/Conf/", "/conf/"},
        {"doubled slashes collapse", "//CONF//config.INI", "/conf/config.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolvePathCase(root + c.path), root + c.expected);
    }
}

TEST_F(PathCaseTest, MakesFoldersReusingCaseVariants)
{
    const auto conf = makeFolderCase(root + "/CONF", CreateLevels::Last);
    EXPECT_TRUE(conf.ok);
    EXPECT_EQ(conf.path, root + "/conf");

    const auto bin = makeFolderCase(root + "/BIN/Sub", CreateLevels::Last);
    EXPECT_TRUE(bin.ok);
    EXPECT_EQ(bin.path, root + "/bin/Sub");
    EXPECT_TRUE(QFileInfo(root + "/bin/Sub").isDir());
    EXPECT_EQ(entries(), (QStringList{"LOG", "Log", "bin", "conf"}));  // no "BIN" beside "bin"
}

TEST_F(PathCaseTest, OneLevelFailsOnAMissingParentAllLevelsDoesNot)
{
    const auto one = makeFolderCase(root + "/a/b", CreateLevels::Last);
    EXPECT_FALSE(one.ok);
    EXPECT_EQ(one.path, root + "/a/b");
    EXPECT_FALSE(QFileInfo::exists(root + "/a"));

    const auto all = makeFolderCase(root + "/Conf/a/b", CreateLevels::All);
    EXPECT_TRUE(all.ok);
    EXPECT_TRUE(QFileInfo(root + "/conf/a/b").isDir());
}

TEST_F(PathCaseTest, AFileInTheWayIsNoFolder)
{
    EXPECT_FALSE(makeFolderCase(root + "/conf/CONFIG.INI", CreateLevels::All).ok);
}
