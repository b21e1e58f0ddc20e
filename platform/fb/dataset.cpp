/*
 * Runs a select, copies its rows into memory and lets callers move over, search and edit that
 * copy, sending each change back as a parameterised statement. Opening fills the rows, the columns
 * and a name index that lookups, parameter binding and searches share; closing empties them. An
 * edit first changes the row in memory, with a copy of the old values kept aside; posting binds
 * both to the insert or update, reads the row back when a refresh text exists, and then commits if
 * auto-commit is on. Generating the modify statements needs an open dataset, because the fetched
 * columns decide which table columns are written.
 */
#include "platform/fb/dataset.h"

#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace qv::fb {

namespace {

// Accepts an ASCII letter followed by ASCII letters, digits, underscores or dollar signs. Names
// that pass can be written unquoted in SQL and used as a parameter name after a colon, and both
// uses occur below.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

// Doubles the quotes inside the name before wrapping it, so a"b becomes "a""b". The name must
// already have its stored letter case, since a quoted identifier is matched exactly.
QString quoted(const QString& identifier)
{
    QString s = identifier;
    return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A plain name is stored upper-cased by the server; anything else only as written.
QString catalogueName(const QString& name)
{
    const QString t = name.trimmed();
    // The length test keeps a lone quote character, which both starts and ends with a quote, out
    // of this branch. Example: orders gives ORDERS, while "Orders" typed with its quotes gives
    // Orders.
    if (t.startsWith(u'"') && t.endsWith(u'"') && t.size() >= 2)
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.toUpper();
}

}  // namespace

class DataSet::Impl {
public:
    // Set only by the constructor that takes a Database; otherwise it stays null and tr points at
    // the caller's transaction. The other code goes through tr and need not know which case
    // applies.
    std::unique_ptr<Transaction> own;
    Transaction* tr = nullptr;
    bool autoCommit = false;

    QString selectSql, insertSql, updateSql, deleteSql, refreshSql;
    // Kept apart from the statement, so values set before open() survive close() and a change of
    // the select text.
    std::vector<std::pair<QString, Value>> selectParams;
    DisplayFormats formats;

    bool open = false;
    State state = State::Inactive;
    std::vector<Column> columns;
    // Maps the upper-cased column name to its position in columns, which is also the position of
    // the value in each row.
    QHash<QString, int> columnIndex;
    std::vector<Row> rows;
    // Index into rows, or -1 when there are none. It stays on a real row even when atEof or atBof
    // is set, so those flags have to be tested separately.
    int current = -1;
    bool atEof = true;
    bool atBof = true;
    Row original;  // the row as it was before edit()

    // Prepared once, re-made when their text changes.
    std::unique_ptr<Statement> insertStmt, updateStmt, deleteStmt, refreshStmt;

    // Returns the prepared statement held in the slot, creating it on first use and giving it the
    // new text when the SQL has changed since. Changing a modify text therefore needs no reset
    // elsewhere. The slot keeps ownership of the returned reference.
    Statement& statementFor(std::unique_ptr<Statement>& slot, const QString& sql, const char* what)
    {
        if (sql.trimmed().isEmpty())
            throw Error(QStringLiteral("O conjunto de dados não tem o comando de %1").arg(QString::fromUtf8(what)));
        if (!slot)
            slot = std::make_unique<Statement>(*tr, sql);
        else if (slot->sql() != sql)
            slot->setSql(sql);
        return *slot;
    }

    void requireRow() const
    {
        if (current < 0 || size_t(current) >= rows.size())
            throw Error(QStringLiteral("The dataset has no current row"));
    }

    void requireBrowse(const char* what) const
    {
        if (!open)
            throw Error(QStringLiteral("Não é possível %1: o conjunto de dados não está aberto").arg(QString::fromUtf8(what)));
        if (state != State::Browse)
            throw Error(QStringLiteral("Não é possível %1: o conjunto de dados está em edição").arg(QString::fromUtf8(what)));
    }

    int indexOf(const QString& name) const { return columnIndex.value(name.toUpper(), -1); }

    int requireIndex(const QString& name) const
    {
        const int i = indexOf(name);
        if (i < 0)
            throw Error(QStringLiteral("Campo \"%1\" não encontrado").arg(name));
        return i;
    }

    // Clamps the index into the rows and clears both end flags, so landing on the first or last
    // row does not by itself count as bof or eof. With three rows, index 7 gives 2 and index -1
    // gives 0; with no rows the position is -1 and both flags are set.
    void setPosition(int index)
    {
        if (rows.empty()) {
            current = -1;
            atEof = atBof = true;
            return;
        }
        current = std::clamp(index, 0, int(rows.size()) - 1);
        atEof = atBof = false;
    }

    // Fills the parameters of a modify statement from the current row: "OLD_X" with the
    // value before the change, "NEW_X" and "X" with the current one.
    void bind(Statement& st, const Row& now, const Row& before) const
    {
        for (const QString& name : st.paramNames()) {
            int i = -1;
            const Row* source = &now;
            // The prefix counts only when the rest of the name is a column, so a column really
            // called OLD_X is still found by the last branch if there is no column X. Example:
            // when ID is edited from 7 to 9, :OLD_ID receives 7 while :ID and :NEW_ID receive 9.
            if (name.startsWith(QLatin1String("OLD_")) && (i = indexOf(name.mid(4))) >= 0)
                source = &before;
            else if (name.startsWith(QLatin1String("NEW_")) && (i = indexOf(name.mid(4))) >= 0)
                source = &now;
            else
                i = indexOf(name);
            // A parameter that matches no column is bound to a default Value instead of being left
            // with what an earlier run put there, which matters because the statements are reused.
            st.setParam(name, i >= 0 ? (*source)[size_t(i)] : Value());
        }
    }

    void commitIfAuto()
    {
        // The retaining commit keeps the transaction context open, so work can go on in it after
        // each change.
        if (autoCommit && tr->isActive())
            tr->commitRetaining();
    }

    // Reads the row again by its (possibly new) key and copies the fields it returns.
    void refreshRow(Row& row)
    {
        Statement& st = statementFor(refreshStmt, refreshSql, "releitura");
        // The same row serves as both current and old values, so a where clause on :OLD_ID looks
        // for the key as it is now. After an update that turned key 7 into 9, the row is sought
        // under 9.
        bind(st, row, row);
        st.execute();
        if (st.eof())
            throw Error(QStringLiteral("O registro não foi encontrado ao ser lido novamente"));
        // Columns are matched by name, so the refresh text may list them in another order or
        // return fewer. Fields it does not return keep their values, and those unknown to the
        // dataset are ignored. Only the first row of the result is used.
        for (int c = 0; c < st.fieldCount(); ++c) {
            const int i = indexOf(st.columns()[size_t(c)].name);
            if (i >= 0)
                row[size_t(i)] = st.field(c);
        }
        st.close();
    }
};

DataSet::DataSet(Database& db) : m_impl(std::make_unique<Impl>())
{
    m_impl->own = std::make_unique<Transaction>(db);
    m_impl->tr = m_impl->own.get();
    m_impl->autoCommit = true;
}

DataSet::DataSet(Transaction& transaction) : m_impl(std::make_unique<Impl>())
{
    m_impl->tr = &transaction;
}

DataSet::~DataSet()
{
    // Statements go before the transaction they run in.
    m_impl->insertStmt.reset();
    m_impl->updateStmt.reset();
    m_impl->deleteStmt.reset();
    m_impl->refreshStmt.reset();
}

Transaction& DataSet::transaction() { return *m_impl->tr; }
void DataSet::setAutoCommit(bool on) { m_impl->autoCommit = on; }
bool DataSet::autoCommit() const { return m_impl->autoCommit; }

void DataSet::setSelectSql(const QString& sql) { m_impl->selectSql = sql; }
void DataSet::setInsertSql(const QString& sql) { m_impl->insertSql = sql; }
void DataSet::setUpdateSql(const QString& sql) { m_impl->updateSql = sql; }
void DataSet::setDeleteSql(const QString& sql) { m_impl->deleteSql = sql; }
void DataSet::setRefreshSql(const QString& sql) { m_impl->refreshSql = sql; }
const QString& DataSet::selectSql() const { return m_impl->selectSql; }
const QString& DataSet::insertSql() const { return m_impl->insertSql; }
const QString& DataSet::updateSql() const { return m_impl->updateSql; }
const QString& DataSet::deleteSql() const { return m_impl->deleteSql; }
const QString& DataSet::refreshSql() const { return m_impl->refreshSql; }

void DataSet::setParams(const Params& params)
{
    for (const auto& [name, value] : params) setParam(name, value);
}

void DataSet::setParam(const QString& name, const Value& value)
{
    // Replaces the value of a parameter already present, comparing names without regard to case,
    // so the list never gets two entries for one name through this method.
    for (auto& [n, v] : m_impl->selectParams)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    m_impl->selectParams.emplace_back(name, value);
}

void DataSet::setDisplayFormats(const DisplayFormats& formats) { m_impl->formats = formats; }
const DisplayFormats& DataSet::displayFormats() const { return m_impl->formats; }

void DataSet::open()
{
    auto& d = *m_impl;
    // The old rows go before the select runs, so if preparing or executing it throws, the dataset
    // is left closed and empty rather than showing stale data.
    close();
    Statement st(*d.tr, d.selectSql);
    // Stored parameters that the current select does not mention are skipped, so values left over
    // from an earlier text do no harm.
    for (const auto& [name, value] : d.selectParams)
        if (st.hasParam(name))
            st.setParam(name, value);
    st.open();
    d.rows = st.fetchAll();
    st.close();
    d.columns = st.columns();
    for (size_t i = 0; i < d.columns.size(); ++i) {
        const QString key = d.columns[i].name.toUpper();
        // When two columns share a name, as a join can return, the first keeps the name; the later
        // one can be reached by index only.
        if (!d.columnIndex.contains(key))
            d.columnIndex.insert(key, int(i));
    }
    d.open = true;
    d.state = State::Browse;
    d.setPosition(0);
}

void DataSet::close()
{
    auto& d = *m_impl;
    d.open = false;
    d.state = State::Inactive;
    d.rows.clear();
    d.columns.clear();
    d.columnIndex.clear();
    d.original.clear();
    d.current = -1;
    d.atEof = d.atBof = true;
}

void DataSet::reopen()
{
    // The position must be read before open(), which resets it through close(). If it was 4 and
    // only three rows come back, the clamp puts it at 2; a former -1 becomes the first row.
    const int at = m_impl->current;
    open();
    m_impl->setPosition(at);
}

bool DataSet::isOpen() const { return m_impl->open; }
DataSet::State DataSet::state() const { return m_impl->state; }

// Reads the table's columns from the system catalogue and builds the four texts from those that
// the select also returned. For table T with ID, NAME and a computed TOTAL, keyed on ID, the
// update is: update "T" set "ID" = :ID,"NAME" = :NAME where "ID" = :OLD_ID. The refresh selects
// all three columns with the same condition. At least one key field must be given, as the where
// clause is built from the keys alone.
void DataSet::generateModifySql(const QString& table, const QStringList& keyFields)
{
    auto& d = *m_impl;
    if (!d.open)
        throw Error(QStringLiteral("Abra o conjunto de dados antes de gerar os seus comandos"));
    const QString name = catalogueName(table);
    Statement st(*d.tr, QStringLiteral(
        "select trim(rf.RDB$FIELD_NAME), iif(f.RDB$COMPUTED_BLR is null, 0, 1) "
        "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "where rf.RDB$RELATION_NAME = :TABLE_NAME order by rf.RDB$FIELD_POSITION"));
    st.setParam(QStringLiteral("TABLE_NAME"), name);
    st.open();
    QStringList fields;    // written by insert and update
    QStringList readable;  // read back by refresh, computed ones too
    // Tells an unknown table, which yields no catalogue rows, from a known one whose columns were
    // all passed over.
    bool any = false;
    while (st.fetch()) {
        any = true;
        const QString f = st.field(0).asString();
        // Only the columns the select brought: the others would be overwritten with NULL.
        // A name that cannot be a parameter (blanks, quotes) is left alone.
        if (d.indexOf(f) < 0 || !isPlainIdentifier(f))
            continue;
        readable.append(quoted(f));
        if (st.field(1).asInteger() == 0)
            fields.append(f);
    }
    if (!any)
        throw Error(QStringLiteral("Tabela \"%1\" não encontrada").arg(table));
    QStringList keys;
    for (const QString& k : keyFields) {
        const QString key = catalogueName(k);
        // The key must be among the written columns, so one that is computed or that the select
        // did not return is refused too. The comparison is exact, which is why the name was first
        // brought to its catalogue form.
        if (!fields.contains(key) || !isPlainIdentifier(key))
            throw Error(QStringLiteral("O campo-chave \"%1\" não é coluna de \"%2\"").arg(k, table));
        keys.append(key);
    }
    QStringList cols, values, sets, where;
    for (const QString& f : fields) {
        cols.append(quoted(f));
        values.append(u':' + f);
        sets.append(quoted(f) + QStringLiteral(" = :") + f);
    }
    for (const QString& k : keys)
        where.append(quoted(k) + QStringLiteral(" = :OLD_") + k);
    const QString t = quoted(name);
    const QString w = where.join(QStringLiteral(" and "));
    d.insertSql = QStringLiteral("insert into %1 (%2) values (%3)").arg(t, cols.join(u','), values.join(u','));
    d.updateSql = QStringLiteral("update %1 set %2 where %3").arg(t, sets.join(u','), w);
    d.deleteSql = QStringLiteral("delete from %1 where %2").arg(t, w);
    d.refreshSql = QStringLiteral("select %1 from %2 where %3").arg(readable.join(u','), t, w);
}

const std::vector<Column>& DataSet::columns() const { return m_impl->columns; }
int DataSet::fieldCount() const { return int(m_impl->columns.size()); }
int DataSet::fieldIndex(const QString& name) const { return m_impl->indexOf(name); }
bool DataSet::hasField(const QString& name) const { return m_impl->indexOf(name) >= 0; }

void DataSet::first() { m_impl->setPosition(0); }
void DataSet::last() { m_impl->setPosition(int(m_impl->rows.size()) - 1); }

void DataSet::next()
{
    auto& d = *m_impl;
    // On the last row the position stays put and only the flag changes. With three rows, a loop
    // until eof() visits 0, 1 and 2, and the third call of next() ends it with the position still
    // at 2.
    if (d.rows.empty() || d.current + 1 >= int(d.rows.size())) {
        d.atEof = true;
        return;
    }
    ++d.current;
    d.atBof = false;
}

void DataSet::prior()
{
    auto& d = *m_impl;
    if (d.current <= 0) {
        d.atBof = true;
        return;
    }
    --d.current;
    d.atEof = false;
}

bool DataSet::eof() const { return m_impl->atEof; }
bool DataSet::bof() const { return m_impl->atBof; }
int DataSet::recordCount() const { return int(m_impl->rows.size()); }
bool DataSet::isEmpty() const { return m_impl->rows.empty(); }
int DataSet::currentIndex() const { return m_impl->current; }
void DataSet::moveTo(int index) { m_impl->setPosition(index); }

bool DataSet::locate(const QString& field, const Value& value, LocateOptions options)
{
    return locate(QStringList{field}, {value}, options);
}

// Scans from the first row whatever the current position, so repeating a search finds the same row
// again. Unknown field names throw before anything moves. An empty field list matches the first
// row, if there is one.
bool DataSet::locate(const QStringList& fields, const std::vector<Value>& values, LocateOptions options)
{
    auto& d = *m_impl;
    if (size_t(fields.size()) != values.size())
        throw Error(QStringLiteral("A busca precisa de um valor por campo"));
    std::vector<int> idx;
    for (const QString& f : fields)
        idx.push_back(d.requireIndex(f));
    const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t r = 0; r < d.rows.size(); ++r) {
        bool all = true;
        for (size_t k = 0; k < idx.size() && all; ++k) {
            const Value& have = d.rows[r][size_t(idx[k])];
            const Value& want = values[k];
            // Prefix matching applies only when both sides are text; a number or a date is still
            // compared as a whole even with partialKey set.
            if (options.partialKey && have.kind() == Value::Kind::Text && want.kind() == Value::Kind::Text)
                all = have.asString().startsWith(want.asString(), cs);
            else
                all = have.matches(want, options.caseInsensitive);
        }
        if (all) {
            d.setPosition(int(r));
            return true;
        }
    }
    return false;
}

const Value& DataSet::fieldByName(const QString& name) const
{
    return field(m_impl->requireIndex(name));
}

// The returned reference points into the stored rows, so a caller that needs the value after
// closing, reopening or deleting must copy it first.
const Value& DataSet::field(int index) const
{
    const auto& d = *m_impl;
    d.requireRow();
    if (index < 0 || size_t(index) >= d.columns.size())
        throw Error(QStringLiteral("Índice de campo %1 fora da faixa").arg(index));
    return d.rows[size_t(d.current)][size_t(index)];
}

QString DataSet::displayText(const QString& name) const
{
    return displayText(m_impl->requireIndex(name));
}

QString DataSet::displayText(int index) const
{
    return displayText(m_impl->current, index);
}

// Works on any row without moving the current one. The overload for the current row passes its
// position here, so with no rows the -1 is rejected by row().
QString DataSet::displayText(int rowIndex, int index) const
{
    const Row& r = row(rowIndex);
    if (index < 0 || size_t(index) >= r.size())
        throw Error(QStringLiteral("Índice de campo %1 fora da faixa").arg(index));
    return qv::fb::displayText(r[size_t(index)], m_impl->columns[size_t(index)], m_impl->formats);
}

QString displayText(const Value& v, const Column& c, const DisplayFormats& f)
{
    if (v.isNull())
        return {};
    // The column's declared type picks the format, and null has already been dealt with, so the
    // conversions below see only real values.
    switch (c.type) {
    case SqlType::Date: return v.asDate().toString(f.date);
    case SqlType::Time: return v.asTime().toString(f.time);
    case SqlType::Timestamp: return v.asDateTime().toString(f.dateTime);
    default: break;
    }
    // Shows as many decimals as the column's scale, up to four: 12.5 in a column of scale 2
    // becomes "12,50", and a scale of 6 is shown with four.
    if (c.isScaled())
        return QString::fromStdString(v.asCurrency().toString(std::min(c.scale, 4), ','));
    return v.asString();
}

const std::vector<Row>& DataSet::rows() const { return m_impl->rows; }

const Row& DataSet::row(int index) const
{
    if (index < 0 || size_t(index) >= m_impl->rows.size())
        throw Error(QStringLiteral("Linha %1 fora da faixa").arg(index));
    return m_impl->rows[size_t(index)];
}

void DataSet::append()
{
    auto& d = *m_impl;
    d.requireBrowse("incluir");
    d.rows.emplace_back(d.columns.size(), Value());
    // The copy is all nulls, so an :OLD_ parameter in the insert statement is bound to null.
    d.original = d.rows.back();
    d.setPosition(int(d.rows.size()) - 1);
    d.state = State::Insert;
}

void DataSet::edit()
{
    auto& d = *m_impl;
    d.requireBrowse("alterar");
    d.requireRow();
    // This copy supplies the :OLD_ values in post() and is what cancel() puts back. Both find the
    // row through the current position, so that must not be moved between edit() and either of
    // them.
    d.original = d.rows[size_t(d.current)];
    d.state = State::Edit;
}

void DataSet::setFieldValue(const QString& name, const Value& value)
{
    setFieldValue(m_impl->requireIndex(name), value);
}

void DataSet::setFieldValue(int index, const Value& value)
{
    auto& d = *m_impl;
    if (d.state != State::Edit && d.state != State::Insert)
        throw Error(QStringLiteral("O registro precisa estar em edição ou inclusão para um campo ser alterado"));
    if (index < 0 || size_t(index) >= d.columns.size())
        throw Error(QStringLiteral("Índice de campo %1 fora da faixa").arg(index));
    d.rows[size_t(d.current)][size_t(index)] = value;
}

// Writes the current row and returns to Browse only at the very end. If a statement throws, the
// state and the saved original are kept, so cancel() is still possible.
void DataSet::post()
{
    auto& d = *m_impl;
    if (d.state != State::Edit && d.state != State::Insert)
        throw Error(QStringLiteral("Nada a gravar: o conjunto de dados não está em edição"));
    Row& row = d.rows[size_t(d.current)];
    if (d.state == State::Insert) {
        Statement& st = d.statementFor(d.insertStmt, d.insertSql, "inclusão");
        d.bind(st, row, d.original);
        st.run();
    } else {
        Statement& st = d.statementFor(d.updateStmt, d.updateSql, "alteração");
        d.bind(st, row, d.original);
        // An update that touches no row is not an SQL error, so the count is the only sign that
        // the old key no longer matches anything.
        if (st.execute() == 0)
            throw RowNotFound(QStringLiteral("The record was not updated: it was deleted or its key changed"));
    }
    // Server defaults and triggers may have changed what was written.
    if (!d.refreshSql.trimmed().isEmpty())
        d.refreshRow(row);
    d.commitIfAuto();
    d.original.clear();
    d.state = State::Browse;
}

void DataSet::cancel()
{
    auto& d = *m_impl;
    if (d.state == State::Insert) {
        // Removes the row that append() added at the end, then clamps: with three rows before, the
        // new one was at 3 and the position becomes 2. The row that was current before append() is
        // not restored.
        d.rows.erase(d.rows.begin() + d.current);
        d.setPosition(d.current);
    } else if (d.state == State::Edit) {
        d.rows[size_t(d.current)] = d.original;
    }
    d.original.clear();
    // A call outside an edit changes no row, and a closed dataset stays Inactive.
    if (d.open)
        d.state = State::Browse;
}

void DataSet::deleteRecord()
{
    auto& d = *m_impl;
    d.requireBrowse("excluir");
    d.requireRow();
    Statement& st = d.statementFor(d.deleteStmt, d.deleteSql, "exclusão");
    const Row& row = d.rows[size_t(d.current)];
    // In Browse state nothing is pending, so the row serves for the old and the current values
    // alike.
    d.bind(st, row, row);
    st.run();
    d.commitIfAuto();
    // The row leaves memory only after the statement and any commit have succeeded, so a failed
    // delete keeps it visible. The same index then shows the following row, or the new last row if
    // the last was deleted.
    d.rows.erase(d.rows.begin() + d.current);
    d.setPosition(d.current);
}

void DataSet::refreshRecord()
{
    auto& d = *m_impl;
    // Requiring Browse keeps the reread from overwriting field values that have not been posted.
    // Nothing is committed here.
    d.requireBrowse("reler");
    d.requireRow();
    d.refreshRow(d.rows[size_t(d.current)]);
}

// ---------------------------------------------------------------------------------------

namespace {
// The table name is joined unquoted into the select text, so anything but a plain identifier is
// refused here. Upper-casing gives the form in which the server stores unquoted names.
QString checkedIdentifier(const QString& name, const char* what)
{
    if (!isPlainIdentifier(name.trimmed()))
        throw Error(QStringLiteral("Nome de %1 inválido: \"%2\"").arg(QString::fromUtf8(what), name));
    return name.trimmed().toUpper();
}
}  // namespace

TableDataSet::TableDataSet(Database& db, const QString& table, const QString& keyField)
    : DataSet(db), m_table(checkedIdentifier(table, "tabela")), m_key(checkedIdentifier(keyField, "campo-chave"))
{
    // Gives plain open() a usable select, but the modify statements exist only after openTable()
    // or an explicit generateModifySql().
    setSelectSql(QStringLiteral("select * from ") + m_table);
}

TableDataSet::TableDataSet(Transaction& transaction, const QString& table, const QString& keyField)
    : DataSet(transaction), m_table(checkedIdentifier(table, "tabela")),
      m_key(checkedIdentifier(keyField, "campo-chave"))
{
    setSelectSql(QStringLiteral("select * from ") + m_table);
}

// The condition is added as written and must bring its own keyword, for example "where ID = :ID";
// blank text selects the whole table. The text is rebuilt from the table name on each call, so
// conditions do not pile up.
void TableDataSet::openTable(const QString& where)
{
    QString sql = QStringLiteral("select * from ") + m_table;
    if (!where.trimmed().isEmpty())
        sql += u' ' + where.trimmed();
    setSelectSql(sql);
    open();
    // Has to follow open(), because it keeps only the columns that the select returned and throws
    // on a closed dataset.
    generateModifySql(m_table, {m_key});
}

}  // namespace qv::fb
