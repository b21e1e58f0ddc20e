#pragma once
// A fresh database for one test: created through the local server in a temporary folder,
// attached with charset UTF8, dropped and removed at the end.

#include "platform/fb/database.h"
#include "platform/fb/value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace qv::test {

struct Credentials {
    QString user;
    QString password;
    // ISC_USER/ISC_PASSWORD, else the server's SYSDBA password file. Throws when neither.
    static Credentials fromEnvironment();
};

class TempDatabase {
public:
    // Database default character set ISO8859_1. Throws qv::fb::Error when the server refuses.
    TempDatabase();
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // "127.0.0.1/3050:/tmp/qv-db-XXXXXX/test.fdb"
    const QString& connectionString() const { return m_connectionString; }
    const Credentials& credentials() const { return m_credentials; }
    // "user_name=...", "password=...", "lc_ctype=UTF8"
    QStringList connectionParams() const;

    // The attachment made at creation.
    qv::fb::Database& database() { return *m_db; }
    // Another attachment to the same file, for tests of concurrent work.
    std::unique_ptr<qv::fb::Database> attachAnother() const;

private:
    QString m_folder;
    QString m_connectionString;
    Credentials m_credentials;
    std::unique_ptr<qv::fb::Database> m_db;
};

// Runs one statement with its parameters in a transaction of its own and commits it.
void execCommitted(qv::fb::Database& db, const QString& sql,
                   const qv::fb::Params& params = {});

}  // namespace qv::test
