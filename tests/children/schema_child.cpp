// Builds the schema of the parent's database as a program does at its start, once every
// child is ready, and leaves "built" as its result. Usage: <folder> <index> <database>

#include "platform/error/error_text.h"
#include "tests/support/child_program.h"
#include "tests/support/schema_fixture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> <index> <database>\n", argv[0]);
        return 2;
    }
    const qv::test::StartLine line(QString::fromLocal8Bit(argv[1]));
    const int index = std::atoi(argv[2]);
    try {
        const auto programa = qv::test::SchemaDatabase::sobre(QString::fromLocal8Bit(argv[3]));
        if (!line.arrive(index, std::chrono::seconds(60))) {
            std::fprintf(stderr, "no start signal\n");
            return 3;
        }
        programa->construir();
        return line.leaveResult(index, "built") ? 0 : 4;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qv::errorText(e).toLocal8Bit().constData());
        return 1;
    }
}
