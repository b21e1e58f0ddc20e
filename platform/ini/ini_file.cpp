#include "platform/ini/ini_file.h"

#include "platform/ini/file_io.h"
#include "platform/ini/ini_document.h"
#include "platform/ini/path_case.h"

#include <QFileInfo>

#include <mutex>

namespace qv::ini {
namespace {

// Writes are read-modify-write: without this two threads could each drop the other's key.
std::mutex& writeMutex()
{
    static std::mutex m;
    return m;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

void checkNames(const QString& file, const QString& section, const QString& key, const QString& value)
{
    const QString trimmedKey = key.trimmed();
    const bool bad = hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)
                     || section.contains(u']') || key.contains(u'=') || trimmedKey.isEmpty()
                     || trimmedKey.startsWith(u'[') || trimmedKey.startsWith(u';');
    if (bad) {
        throw FileError(QStringLiteral("Valor inválido para [%1] %2 no arquivo \"%3\".")
                            .arg(section, key, file)
                            .toStdString());
    }
}

// An existing file that cannot be read must not be replaced by an empty one.
IniDocument load(const QString& path)
{
    const std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes && QFileInfo::exists(path)) {
        throw FileError(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(path).toStdString());
    }
    return IniDocument::parse(bytes.value_or(QByteArray()));
}

}  // namespace

std::optional<QString> readIniValue(const QString& file, const QString& section, const QString& key)
{
    const std::optional<QByteArray> bytes = readWholeFile(resolvePathCase(file));
    if (!bytes) return std::nullopt;
    return IniDocument::parse(*bytes).value(section, key);
}

void writeIniValue(const QString& file, const QString& section, const QString& key, const QString& value)
{
    checkNames(file, section, key, value);
    std::lock_guard guard(writeMutex());
    const QString path = resolvePathCase(file);
    IniDocument doc = load(path);
    doc.setValue(section, key, value);
    replaceFile(path, doc.serialize());
}

void removeIniValue(const QString& file, const QString& section, const QString& key)
{
    std::lock_guard guard(writeMutex());
    const QString path = resolvePathCase(file);
    IniDocument doc = load(path);
    if (doc.removeKey(section, key)) replaceFile(path, doc.serialize());
}

}  // namespace qv::ini
