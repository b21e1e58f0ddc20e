#include "platform/registry/registry.h"

#include "platform/ini/ini_file.h"

#include <QDir>
#include <QFileInfo>

namespace qv::registry {

QString hiveFile(RootKey)
{
    const QString fromEnv = qEnvironmentVariable("QUADRIVO_REGISTRY");
    return fromEnv.isEmpty() ? QStringLiteral("/etc/opt/RQ57/registry.ini") : fromEnv;
}

QString normalizedKey(const QString& keyPath)
{
    qsizetype begin = 0;
    qsizetype end = keyPath.size();
    while (begin < end && keyPath[begin] == u'\\') ++begin;
    while (end > begin && keyPath[end - 1] == u'\\') --end;
    return keyPath.mid(begin, end - begin);
}

std::optional<QString> readString(RootKey root, const QString& keyPath, const QString& valueName)
{
    return ini::readIniValue(hiveFile(root), normalizedKey(keyPath), valueName);
}

void writeString(RootKey root, const QString& keyPath, const QString& valueName, const QString& value)
{
    const QString file = hiveFile(root);
    // The hive always exists on the original platform; here its folder may not yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    ini::writeIniValue(file, normalizedKey(keyPath), valueName, value);
}

}  // namespace qv::registry
