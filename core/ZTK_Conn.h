#pragma once
// The program's database connection as the schema builders see it: open it from
// "database.ini", run statements whose failures are swallowed, open datasets, and test
// and extend the catalogue.

#include "core/un_catalogo_lido.h"
#include "core/un_lote_esquema.h"
#include "platform/fb/dataset.h"
#include "platform/fb/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Codes of the platform's field-type enumeration that the schema operations take.
enum TFieldType : int {
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftBoolean = 5,
    ftCurrency = 7,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBlob = 15,  // text blob
    ftLargeint = 25,
};

// Rules for the object names that the schema operations put into SQL text.
namespace ZTK_SqlName {

// Firebird 3 limit for object names, in bytes.
inline constexpr int kMaxNameBytes = 31;

// Upper-cased, the name is made of A-Z, 0-9, "_" and "$" only (and is not empty).
bool isValid(const QString& name);
// True when every name is valid.
bool allValid(std::initializer_list<QString> names);

// Name of the index that backs constraint `constraintName`: "IDX_" + the name, cut to
// kMaxNameBytes when longer. A cut name that `indexTaken` reports in use gets a numeric
// ending instead, since cutting drops the distinguishing tail of names such as "..._01".
QString indexNameFor(const QString& constraintName,
                     const std::function<bool(const QString&)>& indexTaken);

}  // namespace ZTK_SqlName

class TZTK_Conn {
public:
    // Named parameters of a select.
    using Params = qv::fb::Params;

    // No database work. `confPath` is the folder of "database.ini".
    explicit TZTK_Conn(const QString& connName, const QString& confPath = QString());
    virtual ~TZTK_Conn();
    TZTK_Conn(const TZTK_Conn&) = delete;
    TZTK_Conn& operator=(const TZTK_Conn&) = delete;

    const QString& ConnName() const { return FConnName; }
    void setConnName(const QString& name) { FConnName = name; }
    // Empty until the first connect, "FB" from then on.
    const QString& Driver() const { return FDriver; }
    // When true the ID column of a table created here is BIGINT, else INT.
    bool CreateIDLargeint() const { return FCreateIDLargeint; }
    void setCreateIDLargeint(bool value) { FCreateIDLargeint = value; }
    QString DataBaseFileConf() const;

    virtual bool connect() = 0;
    virtual bool connected() = 0;
    // Runs one statement and commits it; a refusal is swallowed, not even logged.
    virtual void ExecSQL(const QString& sql) = 0;
    // Runs the statements in order; failures are swallowed.
    virtual void ExecScript(const QStringList& sqls) = 0;
    // "select * from" the table, opened and fetched, each posted change committed by itself.
    // Throws qv::fb::Error.
    virtual std::unique_ptr<qv::fb::DataSet> getDataSet(const QString& tableName) = 0;
    // Any select, opened and fetched, in a read-only transaction. Throws qv::fb::Error.
    virtual std::unique_ptr<qv::fb::DataSet> getQuery(const QString& sql, const Params& params) = 0;
    std::unique_ptr<qv::fb::DataSet> getQuery(const QString& sql) { return getQuery(sql, Params{}); }

    // Create table with an ID column and its primary key "PK_" + table + "_ID", no existence
    // test (an existing table makes both statements fail silently). CreatePK and AutoInc are
    // kept for the callers and have no effect with the FB driver.
    virtual void addTable(const QString& tableName);
    virtual void addTable(const QString& tableName, bool createPK, bool autoInc);
    virtual void addField(const QString& tableName, const QString& fieldName, int fieldType,
                          int size, bool requerid);
    // False without doing anything when the key exists or a table or column is missing.
    virtual bool addForeignKey(const QString& foreignKeyName, const QString& tableName,
                               const QString& fieldName, const QString& tableNameRef,
                               const QString& fieldNameRef);

    // The server's clock; a null value here, without a database. None of the three cuts the
    // value to its date or time part.
    virtual QDateTime getServeTime();
    virtual QDateTime getServeDate();
    virtual QDateTime getServeDateTime();

    // Catalogue tests; every error (and a name that is not a plain identifier) gives false.
    bool tableExist(const QString& tableName);
    // Needs an ID column in the table: a table without one answers false.
    bool fieldExist(const QString& tableName, const QString& fieldName);
    bool ForeignKeyExist(const QString& foreignKeyName);
    bool generatorExist(const QString& genName);
    bool triggerExist(const QString& tableName, const QString& triggerName);

    // Primary key "PK_" + table + "_ID" on the field, when the field exists; errors swallowed.
    void setFieldPrimaryKey(const QString& tableName, const QString& fieldName);
    // `value` is the SQL text of the default ("0", "'N'").
    void setDefaultValue(const QString& tableName, const QString& fieldName, const QString& value);
    void DropTable(const QString& tableName);

    // Column type text for the FB driver; empty for codes it does not know.
    static QString fieldTypeText(int fieldType, int size, bool required);

    // A catalogue read at once that vouches for existing objects: the tests above and the
    // creations of objects it holds (which the server would refuse) then cost no statement.
    // A schema statement run here leaves it stale. Null: everything goes to the server.
    void setCatalogo(std::shared_ptr<TCatalogoLido> catalogo) { FCatalogo = std::move(catalogo); }
    // The schema batch of the database helper, on the same attachment: statements go into
    // it and the catalogue tests read in its transaction; what opens a transaction or
    // dataset of its own commits it first. Null: every statement stands alone.
    void setLote(TLoteEsquema* lote) { FLote = lote; }

protected:
    // Called after a statement went through; a schema change leaves the catalogue stale.
    void executou(const QString& sql);
    void setDriver(const QString& driver) { FDriver = driver; }
    const QString& confPath() const { return FConfPath; }
    TLoteEsquema* lote() const { return FLote; }
    void confirmarLote();

private:
    bool isFB() const;
    bool indexExist(const QString& indexName);
    bool catalogueHasRow(const QString& sql, const Params& params);
    // True when the select can be opened.
    bool opens(const QString& sql);

    QString FConnName;
    QString FConfPath;
    QString FDriver;
    bool FCreateIDLargeint = false;
    std::shared_ptr<TCatalogoLido> FCatalogo;
    TLoteEsquema* FLote = nullptr;
};
