#pragma once
// Folder and file names behave as on the system the settings come from: a name that differs
// only in case from an existing entry ("conf"/"CONF") is that entry. Every folder and settings
// file of the installation goes through these two functions.

#include <QString>

namespace qv::ini {

// The path with each component replaced by the existing entry of its folder that equals it
// ignoring case (the exact name wins; among several case variants the first in byte order).
// Components past the first that does not exist are kept as given.
QString resolvePathCase(const QString& path);

enum class CreateLevels {
    Last,  // only the last component: a missing parent is a failure
    All,   // every missing component
};

struct MadeFolder {
    QString path;  // resolved as by resolvePathCase, even when the folder could not be made
    bool ok = false;
};

// Resolves the path and creates what is missing of it as a folder.
MadeFolder makeFolderCase(const QString& path, CreateLevels levels);

}  // namespace qv::ini
