#pragma once
// Runs a list of SQL statements (DDL and DML) in order, each committed on its own, and
// splits a script text into statements.

#include "platform/fb/error.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qv::fb {

class Database;

// Splits at the current terminator (";" at first), honouring "SET TERM x ;" lines, quotes
// and comments; the SET TERM lines themselves are not returned, nor empty statements.
QStringList splitScript(const QString& text);

class Script {
public:
    struct Failure {
        int index;          // position in the list
        QString statement;
        Error error;
    };

    explicit Script(Database& db);

    // Runs each statement in a transaction of its own and commits it. The first failure
    // throws; statements before it stay committed. "SET TERM", "SET SQL DIALECT",
    // "SET AUTODDL", "SET NAMES" and "COMMIT [WORK]" are accepted and do nothing.
    void execute(const QStringList& statements);
    // The same, but carries on past failures and answers them.
    std::vector<Failure> executeAll(const QStringList& statements);
    // splitScript + execute.
    void executeText(const QString& text);

private:
    Database& m_db;
};

}  // namespace qv::fb
