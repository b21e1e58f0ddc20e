#pragma once
// INI files on disk, read and written at each call with no cache, so that a hand edit is
// seen at the next read. The file name is resolved by the folder case rule (path_case.h).

#include <QString>

#include <optional>

namespace qv::ini {

// The value as the Windows reader answers it; nothing when the file, section or key is
// missing or the file cannot be read.
std::optional<QString> readIniValue(const QString& file, const QString& section, const QString& key);

// Writes the value, creating the file, section and key as needed, and returns once it is on
// disk. Throws FileError when the folder is missing or the file read-only, and when a name
// or the value would break the file's lines (line breaks, "=" in a key, "]" in a section).
void writeIniValue(const QString& file, const QString& section, const QString& key, const QString& value);

// Removes the key; a missing file, section or key is no error.
void removeIniValue(const QString& file, const QString& section, const QString& key);

}  // namespace qv::ini
