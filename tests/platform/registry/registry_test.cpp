#include "platform/ini/file_io.h"
#include "platform/registry/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include "tests/platform/ini/qstring_print.h"

#include <gtest/gtest.h>

using namespace qv::registry;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        hive = tmp.path() + "/etc/registry.ini";
        qputenv("QUADRIVO_REGISTRY", QFile::encodeName(hive));
    }
    void TearDown() override { qunsetenv("QUADRIVO_REGISTRY"); }

    QTemporaryDir tmp;
    QString hive;
};

}  // namespace

TEST_F(RegistryTest, HiveFileComesFromTheEnvironmentOrTheFixedPlace)
{
    EXPECT_EQ(hiveFile(RootKey::LocalMachine), hive);
    qunsetenv("QUADRIVO_REGISTRY");
    EXPECT_EQ(hiveFile(RootKey::LocalMachine), "/etc/opt/RQ57/registry.ini");
}

TEST_F(RegistryTest, ValueWrittenUnderAKeyPathIsReadBackIgnoringCase)
{
    EXPECT_EQ(readString(RootKey::LocalMachine, "SOFTWARE\\RQ57\\Quadrivo", "Path"), std::nullopt);

    writeString(RootKey::LocalMachine, "\\SOFTWARE\\RQ57\\Quadrivo\\", "Path", "/srv/park");
    EXPECT_EQ(qv::ini::readWholeFile(hive), QByteArray("[SOFTWARE\\RQ57\\Quadrivo]\r\nPath=/srv/park\r\n"));

    EXPECT_EQ(readString(RootKey::LocalMachine, "software\\rq57\\quadrivo", "PATH"), "/srv/park");
    EXPECT_EQ(readString(RootKey::LocalMachine, "SOFTWARE\\RQ57", "Path"), std::nullopt);
}

TEST_F(RegistryTest, UnwritableHiveRaises)
{
    // A plain file where the hive's folder should be.
    QFile blocker(tmp.path() + "/etc");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(writeString(RootKey::LocalMachine, "SOFTWARE\\RQ57", "Path", "x"), qv::ini::FileError);
}
