#pragma once
// The access-control tables the equipment service reads and writes, in their current shape,
// for tests that need them without the whole schema: ACS_EQUIPAMENTO, ACS_LOG,
// ACS_LOG_EQUIPAMENTO, PARAMETROSIS and their generators.

#include "platform/fb/database.h"

#include <QString>

#include <cstdint>

namespace qv::test {

void createAccessTables(qv::fb::Database& db);

// A row of ACS_EQUIPAMENTO; answers its ID.
std::int64_t addEquipment(qv::fb::Database& db, const QString& name, std::int64_t model, bool active,
                          const QString& params = {});

// Rows of ACS_LOG whose text is exactly `text`.
int countAccessLog(qv::fb::Database& db, const QString& text);
// Rows of ACS_LOG whose text contains `part`.
int countAccessLogLike(qv::fb::Database& db, const QString& part);

}  // namespace qv::test
