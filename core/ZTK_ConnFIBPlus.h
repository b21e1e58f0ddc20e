#pragma once
// The Firebird connection: reads server, port, file, dialect, client library and the
// connection parameters from its section of "database.ini" and attaches. Its database
// object is the one the database helper works on, so both share one attachment.

#include "core/ZTK_Conn.h"
#include "core/ZTK_FuncoesINI.h"
#include "platform/fb/database.h"
#include "platform/fb/transaction.h"

#include <memory>

class TZTK_ConnFIBPlus : public TZTK_Conn {
public:
    // `confPath`: the folder of "database.ini". The tags form the default database file
    // "/opt/" + siglaEmpresa + "/" + siglaProjeto + "/data/dados.fdb".
    TZTK_ConnFIBPlus(const QString& connName, const QString& confPath, const QString& siglaEmpresa,
                     const QString& siglaProjeto);
    ~TZTK_ConnFIBPlus() override;

    // Writes missing keys of "database.ini" with their defaults, then attaches; false on
    // any failure, without a message. A second call reconnects the same database object.
    bool connect() override;
    // Asks the server.
    bool connected() override;
    void ExecSQL(const QString& sql) override;
    void ExecScript(const QStringList& sqls) override;
    std::unique_ptr<qv::fb::DataSet> getDataSet(const QString& tableName) override;
    using TZTK_Conn::getQuery;
    std::unique_ptr<qv::fb::DataSet> getQuery(const QString& sql, const Params& params) override;

    // The server's current_timestamp, whole in all three (no cut to date or time).
    QDateTime getServeTime() override;
    QDateTime getServeDate() override;
    QDateTime getServeDateTime() override;

    // The database object, created by the first connect (null before); hand it to
    // TDBFuncoesFIB::setDatabase.
    const std::shared_ptr<qv::fb::Database>& FBConn() const { return m_db; }

private:
    void createDatabaseObjects();
    QString ini(const QString& key, const QString& defaultValue) const;

    TZTK_FuncoesINI m_ini;
    QString m_defaultDatabase;
    std::shared_ptr<qv::fb::Database> m_db;
    std::unique_ptr<qv::fb::Transaction> m_defTrans;
};
