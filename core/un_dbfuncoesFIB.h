#pragma once
// The everyday door to the database: new datasets, statements and transactions on the
// program's one attachment, row keys (HANDLE25 and generator IDs), the server's clock, and
// the schema statements of the version steps with their log lines.

#include "core/ZTK_Conn.h"
#include "core/un_catalogo_lido.h"
#include "core/un_lote_esquema.h"
#include "platform/fb/database.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// A statement with the transaction of its own that it runs in; the two go together.
class TNovaQuery {
public:
    TNovaQuery(qv::fb::Database& db, const QString& sql);
    qv::fb::Transaction& transaction() { return *m_transaction; }
    qv::fb::Statement& statement() { return m_statement; }
    qv::fb::Statement* operator->() { return &m_statement; }

private:
    // Declared first so that it outlives the statement; rolls back unless committed.
    std::unique_ptr<qv::fb::Transaction> m_transaction;
    qv::fb::Statement m_statement;
};

class TDBFuncoesFIB {
public:
    // One entry of the text log.
    using LogFn = std::function<void(const QString&)>;
    // The installation's 15-character key prefix, read afresh at each call.
    using PrefixFn = std::function<QString()>;

    TDBFuncoesFIB(LogFn addLog, PrefixFn idGenerator);
    // Desconnect; the database object goes with its last owner.
    ~TDBFuncoesFIB();
    TDBFuncoesFIB(const TDBFuncoesFIB&) = delete;
    TDBFuncoesFIB& operator=(const TDBFuncoesFIB&) = delete;

    void setDatabase(std::shared_ptr<qv::fb::Database> database);
    const std::shared_ptr<qv::fb::Database>& getDatabase() const { return FConnection; }
    // Commits, retaining, every active transaction, detaches and clears the database name
    // and parameters; errors swallowed; answers false.
    bool Desconnect();

    // New datasets with a transaction of their own, not committing by themselves: the caller
    // commits dataset->transaction(). Not opened.
    std::unique_ptr<qv::fb::DataSet> getNovoDataSet(const QString& sqlSelect, const QString& sqlInsert,
                                                    const QString& sqlUpdate, const QString& sqlDelete);
    std::unique_ptr<qv::fb::DataSet> getNovoDataSetSelect(const QString& sqlSelect);
    // Opened when prOpen; null on any failure, without a message.
    std::unique_ptr<qv::fb::DataSet> getNovoDataSetSelectAberto(const QString& sqlSelect, bool prOpen);
    std::unique_ptr<qv::fb::DataSet> getNovoDataSetInsert(const QString& sqlInsert);
    std::unique_ptr<qv::fb::DataSet> getNovoDataSetUpdate(const QString& sqlUpdate);
    std::unique_ptr<qv::fb::DataSet> getNovoDataSetDelete(const QString& sqlDelete);
    // With execute: started, executed and committed; on an error the error text alone goes to
    // the log, the work is rolled back and null is answered. Without: the caller fills the
    // parameters and runs and ends the transaction.
    std::unique_ptr<TNovaQuery> getNovoQuery(const QString& sql, bool execute);
    // One statement with named parameters: in the open batch when there is one, else in a
    // transaction of its own. A refusal goes to `recusa` as the server's text (none:
    // swallowed) and answers false.
    bool executar(const QString& sql, const TZTK_Conn::Params& params, const TLoteEsquema::RecusaFn& recusa);
    std::unique_ptr<qv::fb::Transaction> getNovaTransaction();
    // Whether the select finds a row (in the open batch when there is one, so that it sees
    // what the batch did); nothing when it cannot be run, the server's text then going to
    // `falha`.
    std::optional<bool> encontra(const QString& sql, const TZTK_Conn::Params& params = {},
                                 const TLoteEsquema::RecusaFn& falha = {});
    // When the dataset is open and prTable is not blank: modify statements for all fields of
    // prTable keyed on the comma-separated fields of prPK. Otherwise nothing.
    void gerarSQLs(qv::fb::DataSet& prDataSet, const QString& prTable, const QString& prPK);

    // A HANDLE25: the prefix and the pair's next counter, zero-padded to 10 digits. Throws
    // qv::fb::Error when the procedure cannot be run; empty when the drawn number cannot be
    // read or committed. Draws are serialised within the process and retried on a lock
    // conflict, so keys drawn at the same moment never repeat.
    QString getGenerator(const QString& prIDGenerator, const QString& prNomeGenerator);
    QString getGenerator(const QString& prNomeGenerator);
    // Next value of the generator; -1 when it cannot be read.
    std::int64_t getGenID(const QString& prGenName);
    bool existeGenerator(const QString& prGenName);

    // The server's clock; throws qv::fb::Error.
    QDateTime getDataHoraServidor();
    // The workstation's date and time, which the screens use as the current ones.
    QDate getDataServidor() const;
    QTime getHoraServidor() const;

    // A table counts only when it has an ID column.
    bool tableExist(const QString& prTable);
    bool fieldExist(const QString& prTable, const QString& prField);
    static QString getStrSQLFieldType(int prDataType, int prSize, bool prRequired);
    bool addTable(const QString& prTable);
    bool addTable(const QString& prTable, bool prAddHandle, bool prAddID);
    bool addField(const QString& prTable, const QString& prField, int prDataType, int prSize, bool prRequired);
    // The constraint operations answer whether the constraint came into being.
    bool addForeignKey(const QString& prForeignKey, const QString& prTable, const QString& prField,
                       const QString& prTableRef, const QString& prFieldRef);
    bool addFieldfk(const QString& prForeignKey, const QString& prTable, const QString& prField,
                    const QString& prTableRef, const QString& prFieldRef, int prDataType, int prSize,
                    bool prRequired);
    bool addUnique(const QString& prUnique, const QString& prTable, const QString& prField);
    bool addFieldUnique(const QString& prUnique, const QString& prTable, const QString& prField, int prDataType,
                        int prSize, bool prRequired);
    // These answer whether the statement went through.
    bool setFieldNotNull(const QString& prTable, const QString& prField, const QString& prValorPadrao = QString());
    bool setFieldNull(const QString& prTable, const QString& prField);
    // The key is always on ID, whatever prField names; false when prField is missing.
    bool setFieldPK(const QString& prTable, const QString& prField);
    void dropForeignKey(const QString& prForeignKey, const QString& prTable);
    void dropIndex(const QString& prIndex);
    void dropField(const QString& prTable, const QString& prField);
    void dropTable(const QString& prTable);
    void renameField(const QString& prTable, const QString& prField, const QString& prNewField);
    // A new table with the same columns takes the rows; the old one is dropped. Nothing
    // happens when a table of the new name exists.
    void renametable(const QString& prTable, const QString& prNewTable);

    bool versaoExiste(const QString& prNumVersao);
    void addVersao(const QString& prNumVersao);

    // A catalogue read at once that vouches for existing objects, tables, columns,
    // generators and steps, so the tests above ask the server only about the others; a
    // schema statement run here leaves it stale. Null: every test asks the server.
    void setCatalogo(std::shared_ptr<TCatalogoLido> catalogo) { FCatalogo = std::move(catalogo); }
    TCatalogoLido* catalogo() const { return FCatalogo.get(); }

    // While a batch is lent, the schema statements go into it and the catalogue tests read in
    // its transaction; whatever opens a transaction or dataset of its own commits the batch
    // first, so that nothing reads around it. Null: every statement stands alone.
    void setLote(TLoteEsquema* lote) { FLote = lote; }
    TLoteEsquema* lote() const { return FLote; }
    // Commits the lent batch, if any.
    void confirmarLote();

private:
    // What a rename carries over: column definitions, the stored (not computed) columns and
    // the primary key's columns, names delimited.
    struct TableShape {
        QStringList definitions;
        QStringList storedColumns;
        QStringList primaryKey;
    };

    void log(const QString& text) const;
    qv::fb::Database& db() const;
    std::unique_ptr<TNovaQuery> makeQuery(const QString& sql, const TZTK_Conn::Params& params, bool execute);
    // Runs one statement in a transaction of its own; a refusal goes to the log as the
    // error text alone and answers false.
    bool run(const QString& sql, const TZTK_Conn::Params& params = {});
    // run() for statements built from names, which are refused unless plain identifiers.
    bool runNamed(const QString& sql, std::initializer_list<QString> names);
    bool opens(const QString& sql);
    // A read of the system tables only: in the batch's transaction while one is lent.
    bool catalogueHasRow(const QString& sql, const TZTK_Conn::Params& params);
    bool relationExists(const QString& table);
    bool runInOneTransaction(const QStringList& sqls);
    std::optional<TableShape> readTableShape(const QString& table);
    QString logTime();
    bool addConstraint(const QString& table, const QString& name, const QString& definition);

    LogFn FAddLog;
    PrefixFn FIDGenerator;
    std::shared_ptr<qv::fb::Database> FConnection;
    std::shared_ptr<TCatalogoLido> FCatalogo;
    TLoteEsquema* FLote = nullptr;
};
