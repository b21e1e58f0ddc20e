#pragma once
// A select fetched whole into memory, navigated like the dataset components the upper
// layers were written against, with optional insert/update/delete/refresh statements.
//
// Modify statements use parameters named after the fields: ":FIELD" takes the row's
// current value, ":OLD_FIELD" the value it had when fetched (or last posted); ":NEW_FIELD"
// is the current value too.

#include "platform/fb/column.h"
#include "platform/fb/error.h"
#include "platform/fb/transaction.h"
#include "platform/fb/value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv::fb {

class Database;

// Qt date-time patterns used by displayText().
struct DisplayFormats {
    QString dateTime = QStringLiteral("dd/MM/yyyy hh:mm");
    QString date = QStringLiteral("dd/MM/yyyy");
    QString time = QStringLiteral("hh:mm");
};

// A field's value as a dataset with these formats shows it ("" for null).
QString displayText(const Value& value, const Column& column, const DisplayFormats& formats);

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // texts: the field begins with the value
};

class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // Works in a read-committed transaction of its own, committing each change (auto-commit).
    explicit DataSet(Database& db);
    // Works in the caller's transaction, which must outlive it; changes are left to the caller.
    explicit DataSet(Transaction& transaction);
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    Transaction& transaction();
    // Commit (retaining) after each post and delete; on by default only with an own transaction.
    void setAutoCommit(bool on);
    bool autoCommit() const;

    void setSelectSql(const QString& sql);
    void setInsertSql(const QString& sql);
    void setUpdateSql(const QString& sql);
    void setDeleteSql(const QString& sql);
    void setRefreshSql(const QString& sql);
    const QString& selectSql() const;
    const QString& insertSql() const;
    const QString& updateSql() const;
    const QString& deleteSql() const;
    const QString& refreshSql() const;

    // Generates the insert, update, delete and refresh statements for the columns of
    // `table` that the select returns, keyed on `keyFields`. Computed columns are left
    // out. Needs an open dataset (its columns) and reads the table's columns from the
    // catalogue. Throws Error when the table or a key field is unknown.
    void generateModifySql(const QString& table, const QStringList& keyFields);

    // Parameters of the select text, applied on open().
    void setParam(const QString& name, const Value& value);
    void setParams(const Params& params);

    void setDisplayFormats(const DisplayFormats& formats);
    const DisplayFormats& displayFormats() const;

    // Runs the select and fetches every row; the current row is the first.
    void open();
    void close();
    // Re-runs the select, keeping the position when the row count allows.
    void reopen();
    bool isOpen() const;
    State state() const;

    const std::vector<Column>& columns() const;
    int fieldCount() const;
    int fieldIndex(const QString& name) const;  // case-insensitive; -1 when missing
    bool hasField(const QString& name) const;

    // Navigation; eof() is true after next() from the last row or when empty, bof() after
    // prior() from the first row or when empty.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    int recordCount() const;
    bool isEmpty() const;
    int currentIndex() const;  // 0-based; -1 when empty
    void moveTo(int index);    // clamps into the rows

    // Moves to the first row whose fields match the values; stays put and answers false
    // when none does.
    bool locate(const QString& field, const Value& value, LocateOptions options = {});
    bool locate(const QStringList& fields, const std::vector<Value>& values,
                LocateOptions options = {});

    // Current row (throws Error when there is none or the field is missing).
    const Value& fieldByName(const QString& name) const;
    const Value& field(int index) const;
    // The field as shown: dates and times through the display formats, NUMERIC with its
    // scale and a decimal comma ("12,50"), NULL as "".
    QString displayText(const QString& name) const;
    QString displayText(int index) const;
    // The same for any row (grids).
    QString displayText(int row, int index) const;

    const std::vector<Row>& rows() const;
    const Row& row(int index) const;

    // Editing: append() adds a new row at the end (all NULL) in Insert state, edit() puts
    // the current row in Edit state; setFieldValue changes it; post() runs the insert or
    // update statement; cancel() drops the changes. deleteRecord() runs the delete
    // statement and removes the row. refreshRecord() reads the current row again with the
    // refresh statement. Each statement that is needed and missing throws Error.
    void append();
    void edit();
    void setFieldValue(const QString& name, const Value& value);
    void setFieldValue(int index, const Value& value);
    void post();
    void cancel();
    void deleteRecord();
    void refreshRecord();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// "select * from TABLE" with statements generated for the key column ("ID", "HANDLE25").
class TableDataSet : public DataSet {
public:
    TableDataSet(Database& db, const QString& table, const QString& keyField = QStringLiteral("ID"));
    TableDataSet(Transaction& transaction, const QString& table,
                 const QString& keyField = QStringLiteral("ID"));

    // Opens and generates the modify statements; `where` (optional) is appended to the
    // select ("where ID = :ID") and may use parameters set before.
    void openTable(const QString& where = {});

    const QString& tableName() const { return m_table; }
    const QString& keyField() const { return m_key; }

private:
    QString m_table;
    QString m_key;
};

}  // namespace qv::fb
