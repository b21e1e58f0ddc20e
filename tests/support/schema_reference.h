#pragma once
// The expected schema, kept as text in tests/schema/data/*.ref and written by hand from the
// table definitions, one file per group of steps. Files are read in name order; a later
// line about the same object replaces an earlier one, so a later group states what its
// steps change.
//
// One entry per line, fields separated by "|" (blanks around fields are ignored); "#"
// starts a comment line:
//   table     | TABLE
//   column    | TABLE | COLUMN | TYPE | NULL or NOT NULL
//   primary   | TABLE | CONSTRAINT | COL[,COL...]
//   unique    | TABLE | CONSTRAINT | COL[,COL...]
//   foreign   | TABLE | CONSTRAINT | COLUMN | REFERENCED TABLE | REFERENCED COLUMN
//   generator | NAME | VALUE
//   procedure | NAME
//   rows      | TABLE | COUNT
//   row       | TABLE | COL=VALUE | COL=VALUE ...   (exactly one row matches them all; a
//                                                  later row line of the table with the
//                                                  same first COL=VALUE replaces it)
//   dropped   | TABLE                               (gone again; earlier lines about it too)
//   dropped-column     | TABLE | COLUMN             (gone again; so are the earlier line of
//                                                  the column, the earlier key lines over
//                                                  it and its values in earlier row lines)
//   dropped-constraint | TABLE | CONSTRAINT         (gone again; the earlier key line too)
// A later column or key line about the same object brings it back. A changed type, count,
// generator value or row is simply written again.
// TYPE is written as the catalogue gives it: VARCHAR(50) ISO8859_1 PT_BR, CHAR(25)
// ISO8859_1 PT_BR, INTEGER, SMALLINT, BIGINT, NUMERIC(12,2), DATE, TIME, TIMESTAMP, BLOB
// TEXT ISO8859_1. In row values "{PREFIX}" stands for the installation's key prefix and
// "<null>" for NULL; texts are compared with trailing blanks cut.

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace qv::test {

class SchemaDatabase;

struct RefEntry {
    QString kind;
    QStringList fields;  // after the kind
    QString where;       // "file:line", for messages
};

class SchemaReference {
public:
    // Reads every *.ref file of the folder; a line it cannot read is an error listed by
    // errors().
    explicit SchemaReference(const QString& folder);

    const std::vector<RefEntry>& entries() const { return m_entries; }
    // Tables that some entry expects to exist.
    QStringList tables() const;
    const QStringList& errors() const { return m_errors; }
    int fileCount() const { return m_files; }

    // What the database gets wrong about one entry; empty when it holds.
    static QString check(SchemaDatabase& db, const RefEntry& entry);

private:
    void add(const RefEntry& entry);

    std::vector<RefEntry> m_entries;
    QStringList m_errors;
    int m_files = 0;
};

}  // namespace qv::test
