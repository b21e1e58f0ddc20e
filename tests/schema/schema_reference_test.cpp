#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/schema_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using qv::test::RefEntry;
using qv::test::SchemaDatabase;
using qv::test::SchemaReference;

// The reference lists as the folder's files give them, one "kind | fields" text per entry.
QStringList readLists(const std::vector<std::pair<const char*, const char*>>& files)
{
    const QTemporaryDir folder;
    for (const auto& [name, text] : files) {
        QFile file(folder.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly)) return {QStringLiteral("cannot write ") + QLatin1String(name)};
        file.write(text);
    }
    const SchemaReference reference(folder.path());
    QStringList result = reference.errors();
    for (const RefEntry& e : reference.entries()) result.append(e.kind + QStringLiteral(" | ") + e.fields.join(QStringLiteral(" | ")));
    return result;
}

const char* const kEarlier = "table | T\n"
                             "column | T | A | INTEGER | NULL\n"
                             "column | T | B | INTEGER | NULL\n"
                             "primary | T | PK_T | A\n"
                             "unique | T | UQ_T | A,B\n"
                             "foreign | T | FK_T | B | U | ID\n"
                             "row | T | A=1 | B=2\n"
                             "row | T | B=3\n";

// A later group's drops take the earlier lines with them, in whichever file order the names
// give; a later line about the same object brings it back.
TEST(SchemaReferenceLists, LaterDropsCancelWhatEarlierFilesSaid)
{
    struct Caso {
        const char* nome;
        const char* later;
        QStringList expected;
    };
    const Caso casos[] = {
        {"a dropped column takes its column line, the keys over it and its row values",
         "dropped-column | T | B\n",
         {"table | T", "column | T | A | INTEGER | NULL", "primary | T | PK_T | A", "row | T | A=1",
          "dropped-column | T | B"}},
        {"a dropped key column takes the rows' first value, and the line's identity with it",
         "dropped-column | T | A\nrow | T | B=2 | A=9\n",
         {"table | T", "column | T | B | INTEGER | NULL", "foreign | T | FK_T | B | U | ID", "row | T | B=3",
          "dropped-column | T | A", "row | T | B=2 | A=9"}},
        {"a dropped constraint takes its key line only",
         "dropped-constraint | T | UQ_T\n",
         {"table | T", "column | T | A | INTEGER | NULL", "column | T | B | INTEGER | NULL", "primary | T | PK_T | A",
          "foreign | T | FK_T | B | U | ID", "row | T | A=1 | B=2", "row | T | B=3", "dropped-constraint | T | UQ_T"}},
        {"a column added again after its drop is expected again",
         "dropped-column | T | B\ncolumn | T | B | BIGINT | NOT NULL\n",
         {"table | T", "column | T | A | INTEGER | NULL", "primary | T | PK_T | A", "row | T | A=1",
          "column | T | B | BIGINT | NOT NULL"}},
        {"a key that a later line names again is that line's",
         "primary | T | PK_T | B\n",
         {"table | T", "column | T | A | INTEGER | NULL", "column | T | B | INTEGER | NULL", "unique | T | UQ_T | A,B",
          "foreign | T | FK_T | B | U | ID", "row | T | A=1 | B=2", "row | T | B=3", "primary | T | PK_T | B"}},
        {"a drop line missing its column is an error, not a drop",
         "dropped-column | T\n",
         {"10-later.ref:1: cannot read \"dropped-column | T\"", "table | T", "column | T | A | INTEGER | NULL",
          "column | T | B | INTEGER | NULL", "primary | T | PK_T | A", "unique | T | UQ_T | A,B",
          "foreign | T | FK_T | B | U | ID", "row | T | A=1 | B=2", "row | T | B=3"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(readLists({{"10-later.ref", caso.later}, {"02-earlier.ref", kEarlier}}), caso.expected);
    }
}

TEST(SchemaReferenceLists, DropsHoldOnlyWhenTheObjectIsGone)
{
    SchemaDatabase db;
    db.exec(QStringLiteral("create table T (A integer not null, B integer, constraint UQ_T unique (A))"));
    struct Caso {
        const char* kind;
        const char* what;
        QString problem;
    };
    const Caso casos[] = {
        {"dropped-column", "C", QString()},
        {"dropped-column", "A", QStringLiteral("column still there")},
        {"dropped-constraint", "UQ_X", QString()},
        {"dropped-constraint", "UQ_T", QStringLiteral("constraint still there")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.kind) + " " + caso.what);
        const RefEntry entry{QLatin1String(caso.kind), {QStringLiteral("T"), QLatin1String(caso.what)}, QStringLiteral("x:1")};
        EXPECT_EQ(SchemaReference::check(db, entry), caso.problem);
    }
}

}  // namespace
