#include "platform/ini/path_case.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace qv::ini {
namespace {

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The existing entry of folder that matches name, or name itself.
QString matchEntry(const QString& folder, const QString& name)
{
    const QString dirPath = folder.isEmpty() ? QStringLiteral(".") : folder;
    if (name == u"." || name == u".." || QFileInfo::exists(join(dirPath, name))) return name;
    QStringList entries = QDir(dirPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot);
    entries.sort(Qt::CaseSensitive);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    }
    return name;
}

}  // namespace

QString resolvePathCase(const QString& path)
{
    if (path.isEmpty()) return path;
    QString out = path.startsWith(u'/') ? QStringLiteral("/") : QString();
    bool existing = true;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        const QString name = existing ? matchEntry(out, part) : part;
        out = join(out, name);
        existing = existing && QFileInfo::exists(out);
    }
    if (path.endsWith(u'/') && !out.endsWith(u'/')) out += u'/';
    return out;
}

MadeFolder makeFolderCase(const QString& path, CreateLevels levels)
{
    MadeFolder result{resolvePathCase(path), false};
    const QFileInfo info(result.path);
    if (info.isDir()) {
        result.ok = true;
    } else if (!info.exists()) {
        result.ok = levels == CreateLevels::All ? QDir().mkpath(result.path)
                                                : QDir().mkdir(result.path);
    }
    return result;
}

}  // namespace qv::ini
