#pragma once
// The machine-wide registry of the installation, kept as an INI file: a section per key path
// ("SOFTWARE\RQ57\Quadrivo"), an entry per text value. Key paths and value names match
// ignoring case, as registry names do.

#include <QString>

#include <optional>

namespace qv::registry {

enum class RootKey { LocalMachine };

// $QUADRIVO_REGISTRY when set, else /etc/opt/RQ57/registry.ini.
QString hiveFile(RootKey root);

// "\SOFTWARE\RQ57\Quadrivo\" -> "SOFTWARE\RQ57\Quadrivo".
QString normalizedKey(const QString& keyPath);

// Nothing when the hive, the key or the value is missing.
std::optional<QString> readString(RootKey root, const QString& keyPath, const QString& valueName);

// Creates the hive's folder, the hive, the key and the value as needed; throws
// qv::ini::FileError when it cannot.
void writeString(RootKey root, const QString& keyPath, const QString& valueName, const QString& value);

}  // namespace qv::registry
