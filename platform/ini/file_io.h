#pragma once
// Whole-file reads, crash-safe replacement and locked appends for the installation's text
// files. Paths are taken as given; callers resolve their case first (path_case.h).

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace qv::ini {

// A file that could not be read or written; the message is meant for the user.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes, or nothing when it does not exist or cannot be read.
std::optional<QByteArray> readWholeFile(const QString& path);

// Replaces the file with the bytes: written to a temporary file in the same folder, synced
// and renamed over the old one, so readers see the old or the new file, never a part.
// Refuses an existing file that is read-only and a missing folder (FileError).
void replaceFile(const QString& path, const QByteArray& bytes);

// As replaceFile for a file only its owner may read: mode 0600 from the temporary file's
// creation on, whatever mode the old file had. A link at `path` is replaced, not followed.
void replacePrivateFile(const QString& path, const QByteArray& bytes);

// Appends the bytes at the end of the file (created when missing) in one write under an
// exclusive lock on the file, so that writers in other threads and processes never
// interleave. When the file does not end with a line break, one (CR LF) goes first. A new
// file is created with `createMode` less the umask.
void appendLines(const QString& path, const QByteArray& bytes, unsigned createMode);

}  // namespace qv::ini
