#pragma once
// Keys drawn one after another on an attachment, as a program's key helper draws them.

#include "platform/fb/database.h"

#include <QString>
#include <QStringList>

namespace qv::test {

inline const QString kKeyDrawPrefix = QStringLiteral("100000000000000");

// `n` HANDLE25 keys of the pair (kKeyDrawPrefix, "CONCORRIDA").
QStringList drawKeys(qv::fb::Database& database, int n);

}  // namespace qv::test
