#include "tests/support/schema_reference.h"

#include "tests/support/schema_fixture.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qv::test {

namespace {

// Fields each kind takes; rows take at least two.
int fieldCount(const QString& kind)
{
    static const std::map<QString, int> counts = {
        {QStringLiteral("table"), 1},     {QStringLiteral("column"), 4},   {QStringLiteral("primary"), 3},
        {QStringLiteral("unique"), 3},    {QStringLiteral("foreign"), 5},  {QStringLiteral("generator"), 2},
        {QStringLiteral("procedure"), 1}, {QStringLiteral("rows"), 2},     {QStringLiteral("dropped"), 1},
        {QStringLiteral("dropped-column"), 2}, {QStringLiteral("dropped-constraint"), 2},
    };
    const auto it = counts.find(kind);
    return it == counts.end() ? -1 : it->second;
}

bool isKeyKind(const QString& kind)
{
    return kind == QLatin1String("primary") || kind == QLatin1String("unique") || kind == QLatin1String("foreign");
}

// What makes two entries speak of the same object. A drop speaks of what it drops, so the
// later of the two lines stands.
QString identity(const RefEntry& e)
{
    const auto id = [&](const QString& what) { return what + QLatin1Char('|') + e.fields[0] + QLatin1Char('|') + e.fields[1]; };
    if (e.kind == QLatin1String("row")) return id(e.kind);
    if (e.kind == QLatin1String("column") || e.kind == QLatin1String("dropped-column")) return id(QStringLiteral("column"));
    if (isKeyKind(e.kind) || e.kind == QLatin1String("dropped-constraint")) return id(QStringLiteral("key"));
    return e.kind + QLatin1Char('|') + e.fields[0];
}

// The key's own columns: for a foreign key only those of its table.
bool keyUsesColumn(const RefEntry& e, const QString& column)
{
    return isKeyKind(e.kind) && e.fields[2].split(QLatin1Char(',')).contains(column);
}

// Takes the column's value out of a row line; false when the line is left with none.
bool forgetRowValue(RefEntry& e, const QString& column)
{
    const QString prefix = column + QLatin1Char('=');
    for (qsizetype i = e.fields.size() - 1; i >= 1; --i) {
        if (e.fields[i].startsWith(prefix)) e.fields.removeAt(i);
    }
    return e.fields.size() >= 2;
}

bool isTableKind(const QString& kind)
{
    return kind != QLatin1String("generator") && kind != QLatin1String("procedure");
}

}  // namespace

SchemaReference::SchemaReference(const QString& folder)
{
    const QDir dir(folder);
    QStringList files = dir.entryList({QStringLiteral("*.ref")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            m_errors.append(name + QStringLiteral(": cannot be read"));
            continue;
        }
        ++m_files;
        int lineNo = 0;
        for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            ++lineNo;
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            QStringList parts = line.split(QLatin1Char('|'));
            for (QString& p : parts) p = p.trimmed();
            RefEntry entry{parts.takeFirst(), parts, name + QLatin1Char(':') + QString::number(lineNo)};
            const int expected = fieldCount(entry.kind);
            const bool ok = entry.kind == QLatin1String("row") ? entry.fields.size() >= 2 : entry.fields.size() == expected;
            if (!ok) {
                m_errors.append(entry.where + QStringLiteral(": cannot read \"") + line + QLatin1Char('"'));
                continue;
            }
            add(entry);
        }
    }
}

void SchemaReference::add(const RefEntry& entry)
{
    if (entry.kind == QLatin1String("dropped")) {
        const QString& table = entry.fields[0];
        std::erase_if(m_entries, [&](const RefEntry& e) { return isTableKind(e.kind) && e.fields[0] == table; });
        m_entries.push_back(entry);
        return;
    }
    if (entry.kind == QLatin1String("dropped-column")) {
        const QString& table = entry.fields[0];
        const QString& column = entry.fields[1];
        std::vector<RefEntry> kept;
        for (RefEntry& e : m_entries) {
            const bool own = isTableKind(e.kind) && e.fields[0] == table;
            const bool gone = own && (e.kind == QLatin1String("row") ? !forgetRowValue(e, column) : keyUsesColumn(e, column));
            if (!gone) kept.push_back(std::move(e));
        }
        m_entries = std::move(kept);
    }
    const QString id = identity(entry);
    std::erase_if(m_entries, [&](const RefEntry& e) {
        return identity(e) == id || (e.kind == QLatin1String("dropped") && isTableKind(entry.kind) && e.fields[0] == entry.fields[0]);
    });
    m_entries.push_back(entry);
}

QStringList SchemaReference::tables() const
{
    QStringList result;
    for (const RefEntry& e : m_entries) {
        if (isTableKind(e.kind) && e.kind != QLatin1String("dropped") && !result.contains(e.fields[0])) result.append(e.fields[0]);
    }
    return result;
}

}  // namespace qv::test

namespace qv::test {

namespace {

QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Columns of a constraint's index, in order, joined by ",".
QString constraintColumns(SchemaDatabase& db, const QString& constraint)
{
    QStringList columns;
    for (const qv::fb::Row& r :
         db.rows(QStringLiteral("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c"
                                " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"
                                " where c.RDB$CONSTRAINT_NAME = %1 order by s.RDB$FIELD_POSITION")
                     .arg(sqlText(constraint)))) {
        columns.append(r[0].asString());
    }
    return columns.join(QLatin1Char(','));
}

QString checkKey(SchemaDatabase& db, const QString& type, const QStringList& f)
{
    const auto table = db.scalar(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATION_CONSTRAINTS"
                                                " where RDB$CONSTRAINT_NAME = %1 and RDB$CONSTRAINT_TYPE = %2")
                                     .arg(sqlText(f[1]), sqlText(type)));
    if (!table) return type + QStringLiteral(" constraint missing");
    if (table->asString() != f[0]) return QStringLiteral("constraint is on ") + table->asString();
    const QString columns = constraintColumns(db, f[1]);
    return columns == f[2] ? QString() : QStringLiteral("constraint columns are ") + columns;
}

QString checkForeign(SchemaDatabase& db, const QStringList& f)
{
    const QString own = checkKey(db, QStringLiteral("FOREIGN KEY"), {f[0], f[1], f[2]});
    if (!own.isEmpty()) return own;
    const auto target = db.rows(QStringLiteral("select trim(c.RDB$RELATION_NAME), trim(c.RDB$CONSTRAINT_NAME)"
                                               " from RDB$REF_CONSTRAINTS r join RDB$RELATION_CONSTRAINTS c"
                                               " on c.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ"
                                               " where r.RDB$CONSTRAINT_NAME = %1")
                                    .arg(sqlText(f[1])));
    if (target.empty()) return QStringLiteral("referenced key missing");
    const QString refTable = target[0][0].asString();
    const QString refColumns = constraintColumns(db, target[0][1].asString());
    if (refTable != f[3] || refColumns != f[4]) return QStringLiteral("refers to ") + refTable + QLatin1Char('.') + refColumns;
    return {};
}

QString checkRow(SchemaDatabase& db, const QStringList& f)
{
    QStringList columns;
    QStringList expected;
    for (qsizetype i = 1; i < f.size(); ++i) {
        const qsizetype eq = f[i].indexOf(QLatin1Char('='));
        if (eq <= 0) return QStringLiteral("cannot read ") + f[i];
        columns.append(f[i].left(eq));
        expected.append(f[i].mid(eq + 1).replace(QStringLiteral("{PREFIX}"), SchemaDatabase::kPrefixo));
    }
    int matches = 0;
    for (const qv::fb::Row& r :
         db.rows(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + f[0])) {
        bool all = true;
        for (qsizetype i = 0; i < columns.size() && all; ++i) {
            all = expected[i] == QLatin1String("<null>") ? r[i].isNull()
                                                         : !r[i].isNull() && r[i].asString().trimmed() == expected[i];
        }
        matches += all ? 1 : 0;
    }
    return matches == 1 ? QString() : QStringLiteral("%1 rows match").arg(matches);
}

bool tableExists(SchemaDatabase& db, const QString& table)
{
    return db.count(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ") + sqlText(table)) > 0;
}

}  // namespace

QString SchemaReference::check(SchemaDatabase& db, const RefEntry& entry)
{
    const QString& kind = entry.kind;
    const QStringList& f = entry.fields;
    try {
        if (kind == QLatin1String("dropped")) {
            return tableExists(db, f[0]) ? QStringLiteral("table still there") : QString();
        }
        if (kind == QLatin1String("generator")) {
            const auto value = db.scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(f[0]));
            return value && value->asString() == f[1] ? QString()
                                                      : QStringLiteral("value is ") + (value ? value->asString() : QString());
        }
        if (kind == QLatin1String("procedure")) {
            return db.count(QStringLiteral("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ") + sqlText(f[0])) == 1
                       ? QString()
                       : QStringLiteral("procedure missing");
        }
        if (!tableExists(db, f[0])) return QStringLiteral("table missing");
        if (kind == QLatin1String("table")) return {};
        if (kind == QLatin1String("dropped-column")) {
            return db.colunas(f[0]).count(f[1]) == 0 ? QString() : QStringLiteral("column still there");
        }
        if (kind == QLatin1String("dropped-constraint")) {
            return db.count(QStringLiteral("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = ")
                            + sqlText(f[1]))
                           == 0
                       ? QString()
                       : QStringLiteral("constraint still there");
        }
        if (kind == QLatin1String("column")) {
            const std::map<QString, QString> columns = db.colunas(f[0]);
            const auto it = columns.find(f[1]);
            if (it == columns.end()) return QStringLiteral("column missing");
            const QString expected = f[2] + QLatin1Char(' ') + f[3];
            return it->second == expected ? QString() : QStringLiteral("column is ") + it->second;
        }
        if (kind == QLatin1String("primary")) return checkKey(db, QStringLiteral("PRIMARY KEY"), f);
        if (kind == QLatin1String("unique")) return checkKey(db, QStringLiteral("UNIQUE"), f);
        if (kind == QLatin1String("foreign")) return checkForeign(db, f);
        if (kind == QLatin1String("rows")) {
            const qint64 n = db.count(QStringLiteral("select count(*) from ") + f[0]);
            return QString::number(n) == f[1] ? QString() : QStringLiteral("table holds %1 rows").arg(n);
        }
        if (kind == QLatin1String("row")) return checkRow(db, f);
        return QStringLiteral("unknown kind");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

}  // namespace qv::test
