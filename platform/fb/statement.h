#pragma once
// A prepared SQL statement with named parameters, in the manner of a query component:
// prepared once, executed many times; a select opens a cursor read row by row.

#include "platform/fb/column.h"
#include "platform/fb/error.h"
#include "platform/fb/value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv::fb {

class Transaction;

enum class StatementType {
    Unknown, Select, SelectForUpdate, Insert, Update, Delete, Ddl, ExecProcedure, Other
};

class Statement {
public:
    explicit Statement(Transaction& transaction, const QString& sql = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // A new text drops the prepared statement and the parameter values.
    void setSql(const QString& sql);
    const QString& sql() const;
    // Runs later executions in another transaction (of the same Database).
    void setTransaction(Transaction& transaction);
    // Off: the text goes to the server as written, ":" untouched (scripts, DDL). On by default.
    void setParamCheck(bool on);

    // Prepares now (starting the transaction when needed); execute/open prepare on their own.
    // After a reconnect of the Database the statement prepares again by itself.
    void prepare();
    bool isPrepared() const;
    StatementType type() const;  // prepares when needed
    // The optimiser's plan of the prepared statement ("PLAN (T NATURAL)"); prepares when needed.
    QString plan() const;

    // Distinct parameter names, upper-cased, in order of first appearance.
    QStringList paramNames() const;
    bool hasParam(const QString& name) const;
    // Sets every occurrence of the name (case-insensitive); unknown names throw Error.
    // The value is converted to the parameter's type when executing; a value that does
    // not fit (text too long, number out of range, not a number) throws Error then.
    void setParam(const QString& name, const Value& value);
    void setParams(const Params& params);
    // By position (0-based) among the "?" of the statement.
    void setParamAt(int position, const Value& value);
    const Value& param(const QString& name) const;
    void clearParams();  // all NULL

    // Runs the statement (starting the transaction when needed) and answers the rows
    // affected (0 for DDL). A select opens its cursor and reads the first row, as a query
    // component does; EXECUTE PROCEDURE and "... RETURNING" leave their output in field().
    std::int64_t execute();
    // execute() without asking the server for the count, which costs a round trip;
    // rowsAffected() asks for it afterwards when needed.
    void run();
    std::int64_t rowsAffected();
    // Opens the cursor of a select; rows are read with fetch().
    void open();
    // Reads the next row into field(); false (and eof()) after the last one.
    bool fetch();
    void close();
    bool isOpen() const;
    bool eof() const;
    // Reads every row still to come: after open() all of them, after execute() those after
    // the first.
    std::vector<Row> fetchAll();

    // Output row: select columns, procedure outputs or RETURNING values.
    const std::vector<Column>& columns() const;
    int fieldCount() const;
    int fieldIndex(const QString& name) const;  // case-insensitive, -1 when missing
    const Value& field(int index) const;
    const Value& fieldByName(const QString& name) const;  // throws Error when missing
    const Row& currentRow() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// The first row of a select run in the transaction; none when it answers no row.
std::optional<Row> firstRow(Transaction& transaction, const QString& sql, const Params& params = {});

}  // namespace qv::fb
