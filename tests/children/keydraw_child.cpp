// Draws keys on the parent's database once every child is ready, and leaves them as its
// result, one per line. Usage: <folder> <index> <database> <count>

#include "platform/error/error_text.h"
#include "platform/fb/database.h"
#include "tests/children/key_draw.h"
#include "tests/support/child_program.h"
#include "tests/support/test_database.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <folder> <index> <database> <count>\n", argv[0]);
        return 2;
    }
    const qv::test::StartLine line(QString::fromLocal8Bit(argv[1]));
    const int index = std::atoi(argv[2]);
    try {
        qv::fb::Database database;
        database.setDatabaseName(QString::fromLocal8Bit(argv[3]));
        const auto credentials = qv::test::Credentials::fromEnvironment();
        database.setParams({QStringLiteral("user_name=") + credentials.user,
                            QStringLiteral("password=") + credentials.password});
        database.attach();
        if (!line.arrive(index, std::chrono::seconds(60))) {
            std::fprintf(stderr, "no start signal\n");
            return 3;
        }
        const QStringList keys = qv::test::drawKeys(database, std::atoi(argv[4]));
        return line.leaveResult(index, keys.join(u'\n').toLatin1()) ? 0 : 4;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qv::errorText(e).toLocal8Bit().constData());
        return 1;
    }
}
