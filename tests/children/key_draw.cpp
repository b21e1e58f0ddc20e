#include "tests/children/key_draw.h"

#include "core/un_dbfuncoesFIB.h"

#include <memory>

namespace qv::test {

QStringList drawKeys(qv::fb::Database& database, int n)
{
    TDBFuncoesFIB drawer([](const QString&) {}, [] { return kKeyDrawPrefix; });
    drawer.setDatabase(std::shared_ptr<qv::fb::Database>(&database, [](qv::fb::Database*) {}));
    QStringList keys;
    for (int i = 0; i < n; ++i) keys.append(drawer.getGenerator(QStringLiteral("CONCORRIDA")));
    drawer.setDatabase(nullptr);
    return keys;
}

}  // namespace qv::test
