#pragma once
// A database with the whole schema for one test, dropped at the end. Building the schema
// takes long and CTest runs every test in a process of its own, so the first process of a
// test program builds it once into a model file kept beside the temporary files (named after
// this build of the program) and every database is a copy of that file. Where the model
// cannot be had (the server's files not readable here) the schema is built afresh.

#include "platform/fb/database.h"
#include "tests/support/schema_fixture.h"

#include <QString>

#include <memory>

namespace qv::test {

class BancoComSchema {
public:
    BancoComSchema();
    ~BancoComSchema();
    BancoComSchema(const BancoComSchema&) = delete;
    BancoComSchema& operator=(const BancoComSchema&) = delete;

    // "host/port:file"
    const QString& alvo() const { return m_alvo; }
    // The program's connection and database helper over the copy, made at the first call.
    SchemaDatabase& banco();
    // The test's own attachment (charset UTF8), made at the first call.
    qv::fb::Database& database();
    // Another attachment, for work as another terminal or on another thread.
    std::unique_ptr<qv::fb::Database> attachAnother() const;

private:
    QString m_pasta;
    QString m_alvo;
    std::unique_ptr<qv::fb::Database> m_propria;
    std::unique_ptr<SchemaDatabase> m_banco;
};

}  // namespace qv::test
