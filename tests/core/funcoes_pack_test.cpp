#include "tests/core/funcoes_env_fixture.h"

#include <zlib.h>

#include <utility>
#include <vector>

namespace {

QByteArray int32(qint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((quint32(v) >> (8 * i)) & 0xFF));
    return b;
}

QByteArray utf16le(const QString& s)
{
    QByteArray b;
    for (const QChar c : s) {
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
}

QByteArray zlibBest(const QByteArray& data)
{
    uLongf size = compressBound(data.size());
    QByteArray out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              data.size(), Z_BEST_COMPRESSION);
    out.truncate(size);
    return out;
}

// A packed file written field by field: count, then name length, name, size and stream.
QByteArray packed(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QByteArray out = int32(qint32(entries.size()));
    for (const auto& [name, content] : entries) {
        out += int32(qint32(name.size())) + utf16le(name) + int32(qint32(content.size())) + zlibBest(content);
    }
    return out;
}

class PackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("src"));
        ASSERT_TRUE(QDir(tmp.path()).mkpath("out/target"));
        target = tmp.path() + "/out/target";
        for (int i = 0; i < 1024; ++i) binary.append(static_cast<char>(i * 7));
    }
    QString src(const QString& name) const { return tmp.path() + "/src/" + name; }
    QStringList targetFiles() const
    {
        QStringList names = QDir(target).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.sort(Qt::CaseSensitive);
        return names;
    }

    QTemporaryDir tmp;
    QString target;
    QByteArray binary;
};

}  // namespace

TEST_F(PackTest, PackedFileHoldsCountNamesSizesAndStreamsAndUnpacksToTheSameFiles)
{
    const QByteArray text = "hello hello hello hello";
    InstallationTest::put(src("a.txt"), text);
    InstallationTest::put(src("Relatório.bin"), binary);

    const QString pack = tmp.path() + "/out/backup.pck";
    TFuncoes::CompactarArquivos({src("a.txt"), src("Relatório.bin")}, pack);

    const QByteArray file = InstallationTest::bytes(pack);
    const QByteArray head = QByteArray::fromHex("02000000" "05000000" "61002e00740078007400" "17000000");
    EXPECT_EQ(file.left(head.size()).toHex(), head.toHex());
    EXPECT_EQ(file.mid(head.size(), 2).toHex(), "78da");  // zlib stream at best compression
    EXPECT_EQ(file, packed({{"a.txt", text}, {"Relatório.bin", binary}}));

    TFuncoes::DescompactarArquivo(pack, target);
    EXPECT_EQ(targetFiles(), (QStringList{"Relatório.bin", "a.txt"}));
    EXPECT_EQ(InstallationTest::bytes(target + "/a.txt"), text);
    EXPECT_EQ(InstallationTest::bytes(target + "/Relatório.bin"), binary);

    // Unpacking again replaces the files; an empty list packs to a bare count.
    InstallationTest::put(target + "/a.txt", "changed");
    TFuncoes::DescompactarArquivo(pack, target);
    EXPECT_EQ(InstallationTest::bytes(target + "/a.txt"), text);
    TFuncoes::CompactarArquivos({}, pack);
    EXPECT_EQ(InstallationTest::bytes(pack), int32(0));
}

TEST_F(PackTest, BadPackedFilesAreRefusedBeforeAnythingIsWritten)
{
    const std::pair<QString, QByteArray> good{"ok.txt", "fine"};
    const QByteArray valid = packed({good});
    struct Case { const char* name; QByteArray bytes; };
    const Case cases[] = {
        {"parent folder in the name", packed({good, {"../escaped.txt", "x"}})},
        {"name that is the parent", packed({good, {"..", "x"}})},
        {"folder part in the name", packed({good, {"sub/x.txt", "x"}})},
        {"absolute name", packed({good, {"/tmp/x.txt", "x"}})},
        {"backslash folder part", packed({good, {"..\\escaped.txt", "x"}})},
        {"empty name", packed({good, {"", "x"}})},
        {"truncated stream", valid.left(valid.size() - 3)},
        {"size larger than the stream", int32(1) + int32(6) + utf16le("ok.txt") + int32(5) + zlibBest("fine")},
        {"size smaller than the stream", int32(1) + int32(6) + utf16le("ok.txt") + int32(3) + zlibBest("fine")},
        {"negative count", int32(-1)},
        {"name longer than the file", int32(1) + int32(1000) + utf16le("ok")},
        {"count beyond the entries", int32(2) + valid.mid(4)},
    };
    const QString pack = tmp.path() + "/bad.pck";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallationTest::put(pack, c.bytes);
        EXPECT_THROW(TFuncoes::DescompactarArquivo(pack, target), qv::ini::FileError);
        EXPECT_TRUE(targetFiles().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/out/escaped.txt"));
    }
    EXPECT_THROW(TFuncoes::DescompactarArquivo(tmp.path() + "/missing.pck", target), qv::ini::FileError);
    EXPECT_THROW(TFuncoes::CompactarArquivos({src("missing.txt")}, pack), qv::ini::FileError);
}
