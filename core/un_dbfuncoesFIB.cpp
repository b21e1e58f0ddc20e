#include "core/un_dbfuncoesFIB.h"

#include "platform/error/error_text.h"
#include "platform/fb/error.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using qv::fb::Value;

const QString kNotConnected = QStringLiteral("Banco de dados não conectado");

void rollbackQuietly(qv::fb::Transaction& transaction)
{
    try {
        if (transaction.isActive()) transaction.rollback();
    } catch (...) {
        // The attachment is gone; the server drops the work with it.
    }
}

// A name in double quotes, as the log lines show it.
QString quoted(const QString& name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\"");
}

// A name read from the catalogue, as a delimited identifier that keeps it exactly.
QString identifier(const QString& name)
{
    QString escaped = name;
    return quoted(escaped.replace(QLatin1Char('"'), QStringLiteral("\"\"")));
}

// Contention on the counter row: another draw holds or has just changed it, or inserted
// the pair's first row at the same moment.
bool isContention(const qv::fb::Error& e)
{
    return e.isLockConflict() || e.isUniqueViolation();
}

// Each conflict means another draw got through; under a burst of draws from several
// programs one draw may lose several rounds in a row, so retries are bounded by time.
constexpr auto kDrawRetryWindow = std::chrono::seconds(10);
constexpr int kDrawLockWaitSeconds = 3;

// Short and a little random, so that the losers of one round do not meet again in lockstep.
void backOff(int attempt)
{
    const int limitMicroseconds = 1000 * std::min(attempt, 5);
    std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(limitMicroseconds)));
}

// Draws share the counter rows with every thread of the process.
std::mutex& drawMutex()
{
    static std::mutex mutex;
    return mutex;
}

// One column of a table as the catalogue describes it.
struct CatalogueColumn {
    QString name;
    QString domain;  // "RDB$..." for a column's own type
    bool notNull = false;
    QString defaultSource;  // "DEFAULT ..." or empty
    int type = 0;
    int subType = 0;
    int precision = 0;
    int scale = 0;
    int charLength = 0;
    int segmentLength = 0;
    int dimensions = 0;
    QString computedSource;
    QString charset;
    QString collation;
    bool hasOwnCollation = false;

    bool isComputed() const { return !computedSource.isEmpty(); }
    bool hasOwnDomain() const { return !domain.startsWith(QLatin1String("RDB$")); }
};

const QString kColumnsSql = QStringLiteral(
    "select trim(rf.RDB$FIELD_NAME) as NM, trim(rf.RDB$FIELD_SOURCE) as DOMINIO, "
    "  coalesce(rf.RDB$NULL_FLAG, 0) as NN, rf.RDB$DEFAULT_SOURCE as PADRAO, "
    "  f.RDB$FIELD_TYPE as TIPO, coalesce(f.RDB$FIELD_SUB_TYPE, 0) as SUBTIPO, "
    "  coalesce(f.RDB$FIELD_PRECISION, 0) as PRECISAO, coalesce(f.RDB$FIELD_SCALE, 0) as ESCALA, "
    "  coalesce(f.RDB$CHARACTER_LENGTH, 0) as TAMANHO, coalesce(f.RDB$SEGMENT_LENGTH, 0) as SEGMENTO, "
    "  coalesce(f.RDB$DIMENSIONS, 0) as DIMENSOES, f.RDB$COMPUTED_SOURCE as CALCULO, "
    "  trim(cs.RDB$CHARACTER_SET_NAME) as CHARSET, trim(co.RDB$COLLATION_NAME) as COLACAO, "
    "  iif(rf.RDB$COLLATION_ID is null, 0, 1) as COLACAO_PROPRIA "
    "from RDB$RELATION_FIELDS rf "
    "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
    "left join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
    "left join RDB$COLLATIONS co on co.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
    "  and co.RDB$COLLATION_ID = coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, 0) "
    "where rf.RDB$RELATION_NAME = :TABELA "
    "order by rf.RDB$FIELD_POSITION");

const QString kPrimaryKeySql = QStringLiteral(
    "select trim(s.RDB$FIELD_NAME) as NM "
    "from RDB$RELATION_CONSTRAINTS c "
    "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
    "where c.RDB$RELATION_NAME = :TABELA and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
    "order by s.RDB$FIELD_POSITION");

CatalogueColumn columnFromRow(const qv::fb::DataSet& ds)
{
    const auto text = [&](const char* name) { return ds.fieldByName(QLatin1String(name)).asString().trimmed(); };
    const auto number = [&](const char* name) { return ds.fieldByName(QLatin1String(name)).asInteger(); };
    CatalogueColumn c;
    c.name = text("NM");
    c.domain = text("DOMINIO");
    c.notNull = number("NN") != 0;
    c.defaultSource = text("PADRAO");
    c.type = number("TIPO");
    c.subType = number("SUBTIPO");
    c.precision = number("PRECISAO");
    c.scale = number("ESCALA");
    c.charLength = number("TAMANHO");
    c.segmentLength = number("SEGMENTO");
    c.dimensions = number("DIMENSOES");
    c.computedSource = text("CALCULO");
    c.charset = text("CHARSET");
    c.collation = text("COLACAO");
    c.hasOwnCollation = number("COLACAO_PROPRIA") != 0;
    return c;
}

// The column's type as DDL writes it; nothing for kinds a plain table of this system never has.
std::optional<QString> typeText(const CatalogueColumn& c)
{
    if (c.dimensions > 0) return std::nullopt;
    const QString charset = c.charset.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + c.charset;
    switch (c.type) {
    case 7:  // SMALLINT
    case 8:  // INTEGER
    case 16: {  // BIGINT
        if (c.scale < 0 || c.subType == 1 || c.subType == 2) {
            const int precision = c.precision > 0 ? c.precision : (c.type == 7 ? 4 : c.type == 8 ? 9 : 18);
            const QString kind = c.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
            return QStringLiteral("%1(%2,%3)").arg(kind).arg(precision).arg(-c.scale);
        }
        return c.type == 7 ? QStringLiteral("SMALLINT") : c.type == 8 ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    }
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: return QStringLiteral("CHAR(%1)").arg(c.charLength) + charset;
    case 37: return QStringLiteral("VARCHAR(%1)").arg(c.charLength) + charset;
    case 261: {
        QString blob = QStringLiteral("BLOB SUB_TYPE %1").arg(c.subType);
        if (c.segmentLength > 0) blob += QStringLiteral(" SEGMENT SIZE %1").arg(c.segmentLength);
        if (c.subType == 1) blob += charset;
        return blob;
    }
    default: return std::nullopt;
    }
}

std::optional<QString> columnDefinition(const CatalogueColumn& c)
{
    if (c.isComputed()) return identifier(c.name) + QStringLiteral(" COMPUTED BY ") + c.computedSource;
    const std::optional<QString> type = c.hasOwnDomain() ? std::optional<QString>(identifier(c.domain)) : typeText(c);
    if (!type) return std::nullopt;
    QString definition = identifier(c.name) + QStringLiteral(" ") + *type;
    if (!c.defaultSource.isEmpty()) definition += QStringLiteral(" ") + c.defaultSource;
    if (c.notNull) definition += QStringLiteral(" NOT NULL");
    // A collation named like its character set is that set's default and needs no clause.
    const bool collate = c.hasOwnDomain() ? c.hasOwnCollation : c.collation != c.charset;
    if (collate && !c.collation.isEmpty()) definition += QStringLiteral(" COLLATE ") + c.collation;
    return definition;
}

// Read-only read committed: the server starts such a transaction committed, so a test of
// the catalogue writes nothing to the database.
qv::fb::TransactionOptions leitura()
{
    qv::fb::TransactionOptions options = qv::fb::TransactionOptions::readCommitted();
    options.readOnly = true;
    return options;
}

}  // namespace

TNovaQuery::TNovaQuery(qv::fb::Database& db, const QString& sql)
    : m_transaction(std::make_unique<qv::fb::Transaction>(db)), m_statement(*m_transaction, sql)
{
}

TDBFuncoesFIB::TDBFuncoesFIB(LogFn addLog, PrefixFn idGenerator)
    : FAddLog(std::move(addLog)), FIDGenerator(std::move(idGenerator))
{
}

TDBFuncoesFIB::~TDBFuncoesFIB()
{
    Desconnect();
}

void TDBFuncoesFIB::setDatabase(std::shared_ptr<qv::fb::Database> database)
{
    FConnection = std::move(database);
}

bool TDBFuncoesFIB::Desconnect()
{
    if (!FConnection) return false;
    try {
        FConnection->commitRetainingAll();
        FConnection->detach();
        FConnection->setDatabaseName(QString());
        FConnection->setParams({});
    } catch (...) {
        // Nothing to report at the end of the program.
    }
    return false;
}

void TDBFuncoesFIB::log(const QString& text) const
{
    try {
        FAddLog(text);
    } catch (...) {
        // A log that cannot be written must not turn a reported failure into a raised one.
    }
}

qv::fb::Database& TDBFuncoesFIB::db() const
{
    if (!FConnection) throw qv::fb::Error(kNotConnected);
    return *FConnection;
}

// Datasets, statements and transactions -----------------------------------------------------

std::unique_ptr<qv::fb::DataSet> TDBFuncoesFIB::getNovoDataSet(const QString& sqlSelect, const QString& sqlInsert,
                                                              const QString& sqlUpdate, const QString& sqlDelete)
{
    confirmarLote();
    auto dataSet = std::make_unique<qv::fb::DataSet>(db());
    dataSet->setAutoCommit(false);
    dataSet->setSelectSql(sqlSelect);
    dataSet->setInsertSql(sqlInsert);
    dataSet->setUpdateSql(sqlUpdate);
    dataSet->setDeleteSql(sqlDelete);
    // The layer's default display formats are the system's ("dd/MM/yyyy hh:mm" and so on).
    return dataSet;
}

std::unique_ptr<qv::fb::DataSet> TDBFuncoesFIB::getNovoDataSetSelect(const QString& sqlSelect)
{
    return getNovoDataSet(sqlSelect, {}, {}, {});
}

std::unique_ptr<qv::fb::DataSet> TDBFuncoesFIB::getNovoDataSetSelectAberto(const QString& sqlSelect, bool prOpen)
{
    try {
        auto dataSet = getNovoDataSetSelect(sqlSelect);
        if (prOpen) dataSet->open();
        return dataSet;
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<qv::fb::DataSet> TDBFuncoesFIB::getNovoDataSetInsert(const QString& sqlInsert)
{
    return getNovoDataSet({}, sqlInsert, {}, {});
}

std::unique_ptr<qv::fb::DataSet> TDBFuncoesFIB::getNovoDataSetUpdate(const QString& sqlUpdate)
{
    return getNovoDataSet({}, {}, sqlUpdate, {});
}

std::unique_ptr<qv::fb::DataSet> TDBFuncoesFIB::getNovoDataSetDelete(const QString& sqlDelete)
{
    return getNovoDataSet({}, {}, {}, sqlDelete);
}

std::unique_ptr<TNovaQuery> TDBFuncoesFIB::getNovoQuery(const QString& sql, bool execute)
{
    return makeQuery(sql, {}, execute);
}

std::unique_ptr<TNovaQuery> TDBFuncoesFIB::makeQuery(const QString& sql, const TZTK_Conn::Params& params, bool execute)
{
    confirmarLote();
    std::unique_ptr<TNovaQuery> query;
    try {
        query = std::make_unique<TNovaQuery>(db(), sql);
        if (execute) {
            query->transaction().start();
            for (const auto& [name, value] : params) query->statement().setParam(name, value);
            query->statement().execute();
            query->transaction().commit();
            if (FCatalogo && TCatalogoLido::mudaEsquema(sql)) FCatalogo->invalidar();
        }
        return query;
    } catch (const std::exception& e) {
        log(qv::errorText(e));
        if (query) rollbackQuietly(query->transaction());
        return nullptr;
    }
}

bool TDBFuncoesFIB::executar(const QString& sql, const TZTK_Conn::Params& params, const TLoteEsquema::RecusaFn& recusa)
{
    bool executou = false;
    if (FLote) {
        executou = FLote->executar(sql, params, recusa);
    } else {
        try {
            qv::esquema::comObjetoLivre([&] {
                TNovaQuery query(db(), sql);
                try {
                    query.transaction().start();
                    query.statement().setParams(params);
                    query.statement().execute();
                    query.transaction().commit();
                } catch (...) {
                    rollbackQuietly(query.transaction());
                    throw;
                }
            });
            executou = true;
        } catch (const std::exception& e) {
            if (recusa) recusa(qv::errorText(e));
        }
    }
    if (executou && FCatalogo && TCatalogoLido::mudaEsquema(sql)) FCatalogo->invalidar();
    return executou;
}

std::optional<bool> TDBFuncoesFIB::encontra(const QString& sql, const TZTK_Conn::Params& params,
                                            const TLoteEsquema::RecusaFn& falha)
{
    try {
        if (FLote) return FLote->encontra(sql, params);
        TNovaQuery query(db(), sql);
        query.transaction().setOptions(leitura());
        query->setParams(params);
        query->execute();
        return !query->eof();
    } catch (const std::exception& e) {
        if (falha) falha(qv::errorText(e));
        return std::nullopt;
    }
}

void TDBFuncoesFIB::confirmarLote()
{
    if (FLote) FLote->confirmar();
}

std::unique_ptr<qv::fb::Transaction> TDBFuncoesFIB::getNovaTransaction()
{
    confirmarLote();
    return std::make_unique<qv::fb::Transaction>(db());
}

void TDBFuncoesFIB::gerarSQLs(qv::fb::DataSet& prDataSet, const QString& prTable, const QString& prPK)
{
    const QString table = prTable.trimmed();
    if (!prDataSet.isOpen() || table.isEmpty()) return;
    QStringList keys;
    for (const QString& key : prPK.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        if (!key.trimmed().isEmpty()) keys.append(key.trimmed());
    }
    prDataSet.generateModifySql(table, keys);
}

// Keys ---------------------------------------------------------------------------------------

QString TDBFuncoesFIB::getGenerator(const QString& prIDGenerator, const QString& prNomeGenerator)
{
    confirmarLote();
    const std::lock_guard lock(drawMutex());
    TNovaQuery query(db(), QStringLiteral("SELECT R_ID FROM getgenerator(:CD_IDENTIFICADOR, :NM_TABELA )"));
    // The procedure reads the counter and then writes it. Under read committed a draw that
    // read before another one committed would write the same number again; a snapshot makes
    // that write an update conflict, which is retried. Waiting lets the other draw finish.
    query.transaction().setOptions({qv::fb::TransactionOptions::Isolation::Snapshot, true, kDrawLockWaitSeconds, false});
    query->setParam(QStringLiteral("CD_IDENTIFICADOR"), prIDGenerator);
    query->setParam(QStringLiteral("NM_TABELA"), prNomeGenerator);
    const auto deadline = std::chrono::steady_clock::now() + kDrawRetryWindow;
    const auto retry = [&](const qv::fb::Error& e, int attempt) {
        rollbackQuietly(query.transaction());
        if (!isContention(e) || std::chrono::steady_clock::now() >= deadline) return false;
        backOff(attempt);
        return true;
    };
    for (int attempt = 1;; ++attempt) {
        try {
            query.transaction().start();
            query->execute();
        } catch (const qv::fb::Error& e) {
            if (retry(e, attempt)) continue;
            throw;
        }
        try {
            if (query->eof()) throw qv::fb::Error(QStringLiteral("GETGENERATOR não devolveu número"));
            const Value& number = query->fieldByName(QStringLiteral("R_ID"));
            if (number.isNull() || number.asInt64() <= 0) {
                throw qv::fb::Error(QStringLiteral("GETGENERATOR devolveu número inválido"));
            }
            const QString counter = QString::number(number.asInt64()).rightJustified(10, QLatin1Char('0'));
            query->close();
            query.transaction().commit();
            return prIDGenerator + counter;
        } catch (const qv::fb::Error& e) {
            if (retry(e, attempt)) continue;
            return QString();
        }
    }
}

QString TDBFuncoesFIB::getGenerator(const QString& prNomeGenerator)
{
    return getGenerator(FIDGenerator(), prNomeGenerator);
}

std::int64_t TDBFuncoesFIB::getGenID(const QString& prGenName)
{
    if (!ZTK_SqlName::isValid(prGenName)) return -1;
    confirmarLote();
    try {
        TNovaQuery query(db(), QStringLiteral("select gen_id(") + prGenName + QStringLiteral(", 1) as id from RDB$DATABASE"));
        query->execute();
        const std::int64_t id = query->fieldByName(QStringLiteral("id")).asInt64();
        query.transaction().commit();
        return id;
    } catch (...) {
        return -1;
    }
}

bool TDBFuncoesFIB::existeGenerator(const QString& prGenName)
{
    if (FCatalogo && FCatalogo->temGerador(prGenName)) return true;
    return catalogueHasRow(
        QStringLiteral("select a.RDB$GENERATOR_NAME   from RDB$GENERATORS a  where a.RDB$GENERATOR_NAME = :nome "),
        {{QStringLiteral("nome"), prGenName}});
}

// Clock --------------------------------------------------------------------------------------

QDateTime TDBFuncoesFIB::getDataHoraServidor()
{
    if (FLote) return FLote->agora();
    TNovaQuery query(db(), QStringLiteral("select first 1 current_timestamp as dh from RDB$DATABASE"));
    query->execute();
    const QDateTime now = query->fieldByName(QStringLiteral("dh")).asDateTime();
    query.transaction().commit();
    return now;
}

QDate TDBFuncoesFIB::getDataServidor() const
{
    return QDate::currentDate();
}

QTime TDBFuncoesFIB::getHoraServidor() const
{
    return QTime::currentTime();
}

// Catalogue tests and schema statements -------------------------------------------------------

bool TDBFuncoesFIB::run(const QString& sql, const TZTK_Conn::Params& params)
{
    return executar(sql, params, [this](const QString& recusa) { log(recusa); });
}

bool TDBFuncoesFIB::runNamed(const QString& sql, std::initializer_list<QString> names)
{
    for (const QString& name : names) {
        if (!ZTK_SqlName::isValid(name)) {
            log(QStringLiteral("Nome de objeto inválido: ") + quoted(name));
            return false;
        }
    }
    return run(sql);
}

bool TDBFuncoesFIB::opens(const QString& sql)
{
    try {
        TNovaQuery query(db(), sql);
        query.transaction().setOptions(leitura());
        query->execute();
        return true;
    } catch (...) {
        return false;
    }
}

bool TDBFuncoesFIB::catalogueHasRow(const QString& sql, const TZTK_Conn::Params& params)
{
    try {
        if (FLote) return FLote->temLinha(sql, params);
        TNovaQuery query(db(), sql);
        query.transaction().setOptions(leitura());
        query->setParams(params);
        query->execute();
        return !query->eof();
    } catch (...) {
        return false;
    }
}

bool TDBFuncoesFIB::relationExists(const QString& table)
{
    if (FCatalogo && FCatalogo->temTabela(table)) return true;
    return catalogueHasRow(QStringLiteral("select 0 from RDB$RELATIONS where RDB$RELATION_NAME = :TABELA"),
                           {{QStringLiteral("TABELA"), table}});
}

QString TDBFuncoesFIB::logTime()
{
    QDateTime when;
    try {
        when = getDataHoraServidor();
    } catch (...) {
        // With the server out of reach the line still goes to the log, with this machine's time.
        when = QDateTime::currentDateTime();
    }
    return when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

bool TDBFuncoesFIB::tableExist(const QString& prTable)
{
    if (!ZTK_SqlName::isValid(prTable)) return false;
    if (FCatalogo && FCatalogo->temCampo(prTable, QStringLiteral("ID"))) return true;
    if (FLote) return FLote->temCampoEmTabelaComID(prTable, QStringLiteral("ID"));
    return opens(QStringLiteral("select ID from ") + prTable.toUpper() + QStringLiteral(" where ID is null "));
}

bool TDBFuncoesFIB::fieldExist(const QString& prTable, const QString& prField)
{
    if (!ZTK_SqlName::isValid(prField) || !tableExist(prTable)) return false;
    if (FCatalogo && FCatalogo->temCampo(prTable, prField)) return true;
    if (FLote) return FLote->temCampoEmTabelaComID(prTable, prField);
    return opens(QStringLiteral("select ") + prField.toUpper() + QStringLiteral(" from ") + prTable.toUpper()
                 + QStringLiteral(" where ID is null "));
}

QString TDBFuncoesFIB::getStrSQLFieldType(int prDataType, int prSize, bool prRequired)
{
    // The connection's texts, but for two codes.
    switch (prDataType) {
    case ftSmallint: return QString();  // such a column cannot be made here
    case ftInteger: return QStringLiteral("INTEGER") + (prRequired ? QStringLiteral(" NOT NULL") : QString());
    default: return TZTK_Conn::fieldTypeText(prDataType, prSize, prRequired);
    }
}

bool TDBFuncoesFIB::addTable(const QString& prTable)
{
    return addTable(prTable, true, false);
}

bool TDBFuncoesFIB::addTable(const QString& prTable, bool prAddHandle, bool prAddID)
{
    if (tableExist(prTable)) return false;
    const QString table = prTable.toUpper();
    QString columns;
    if (prAddHandle && !prAddID) {
        columns = QStringLiteral(" ( HANDLE25 CHAR(25) CHARACTER SET ISO8859_1 NOT NULL COLLATE PT_BR ) ");
    } else if (prAddHandle) {
        columns = QStringLiteral(" ( ID BIGINT not null ) ");
    } else if (prAddID) {
        columns = QStringLiteral(" ( ID BIGINT ) ");
    } else {
        columns = QStringLiteral(" (  HANDLE25 CHAR(25) CHARACTER SET ISO8859_1 COLLATE PT_BR ) ");
    }
    if (!runNamed(QStringLiteral(" CREATE TABLE ") + quoted(table) + QStringLiteral(" ") + columns, {table})) {
        log(QStringLiteral("ERRO ao criar a tabela ") + quoted(table) + QStringLiteral(" em ") + logTime());
        return false;
    }
    log(QStringLiteral("Criada nova tabela ") + quoted(table) + QStringLiteral(" em ") + logTime());
    if (!prAddHandle && !prAddID) return true;

    // With both flags the key names HANDLE25, which the column list above leaves out: the
    // statement fails and is logged, and the version steps give such tables their key later.
    const QString keyColumn = prAddHandle ? QStringLiteral("HANDLE25") : QStringLiteral("ID");
    if (run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT PK_") + table
            + QStringLiteral(" PRIMARY KEY ( ") + keyColumn + QStringLiteral(" ) "))) {
        log(QStringLiteral("Criação do indece da tabela ") + quoted(table) + QStringLiteral(" em ") + logTime());
        return true;
    }
    log(QStringLiteral("ERRO ao criar o indice da tabela ") + quoted(table) + QStringLiteral(" em ") + logTime());
    return false;
}

bool TDBFuncoesFIB::addField(const QString& prTable, const QString& prField, int prDataType, int prSize,
                             bool prRequired)
{
    if (fieldExist(prTable, prField)) return false;
    const QString table = prTable.toUpper();
    const QString field = prField.toUpper();
    const QString sql = (QStringLiteral(" ALTER TABLE ") + table + QStringLiteral(" ADD ") + field + QStringLiteral(" ")
                         + getStrSQLFieldType(prDataType, prSize, prRequired))
                            .toUpper()
                        + QStringLiteral(";");
    if (runNamed(sql, {table, field})) {
        log(QStringLiteral("Criado campo ") + quoted(field) + QStringLiteral(" na tabela ") + quoted(table)
                + QStringLiteral("em ") + logTime());
        return true;
    }
    log(QStringLiteral("ERRO ao criar o campo ") + quoted(field) + QStringLiteral(" na tabela ") + quoted(table)
            + QStringLiteral(" em ") + logTime());
    return false;
}

bool TDBFuncoesFIB::addConstraint(const QString& table, const QString& name, const QString& definition)
{
    const QString index = ZTK_SqlName::indexNameFor(name, [this](const QString& candidate) {
        if (FCatalogo && FCatalogo->temIndice(candidate)) return true;
        return catalogueHasRow(QStringLiteral("select 0 from RDB$INDICES where RDB$INDEX_NAME = :NOME"),
                               {{QStringLiteral("NOME"), candidate}});
    });
    return runNamed(QStringLiteral(" ALTER TABLE ") + table.toUpper() + QStringLiteral(" ADD CONSTRAINT ")
                        + name.toUpper() + definition + QStringLiteral(" USING INDEX ") + index,
                    {table, name});
}

bool TDBFuncoesFIB::addForeignKey(const QString& prForeignKey, const QString& prTable, const QString& prField,
                                  const QString& prTableRef, const QString& prFieldRef)
{
    if (!tableExist(prTable) || !tableExist(prTableRef) || !fieldExist(prTable, prField)
        || !fieldExist(prTableRef, prFieldRef)) {
        return false;
    }
    return addConstraint(prTable, prForeignKey,
                         QStringLiteral(" FOREIGN KEY (") + prField.toUpper() + QStringLiteral(") ")
                             + QStringLiteral(" REFERENCES ") + prTableRef.toUpper() + QStringLiteral("(")
                             + prFieldRef.toUpper() + QStringLiteral(")"));
}

bool TDBFuncoesFIB::addFieldfk(const QString& prForeignKey, const QString& prTable, const QString& prField,
                               const QString& prTableRef, const QString& prFieldRef, int prDataType, int prSize,
                               bool prRequired)
{
    return addField(prTable, prField, prDataType, prSize, prRequired)
           && addForeignKey(prForeignKey, prTable, prField, prTableRef, prFieldRef);
}

bool TDBFuncoesFIB::addUnique(const QString& prUnique, const QString& prTable, const QString& prField)
{
    if (!fieldExist(prTable, prField)) return false;
    return addConstraint(prTable, prUnique, QStringLiteral(" UNIQUE (") + prField.toUpper() + QStringLiteral(") "));
}

bool TDBFuncoesFIB::addFieldUnique(const QString& prUnique, const QString& prTable, const QString& prField,
                                   int prDataType, int prSize, bool prRequired)
{
    return addField(prTable, prField, prDataType, prSize, prRequired) && addUnique(prUnique, prTable, prField);
}

bool TDBFuncoesFIB::setFieldNotNull(const QString& prTable, const QString& prField, const QString& /*prValorPadrao*/)
{
    if (!fieldExist(prTable, prField)) return false;
    return runNamed(QStringLiteral("ALTER TABLE ") + prTable + QStringLiteral(" ALTER ") + prField
                        + QStringLiteral(" SET NOT NULL"),
                    {prTable, prField});
}

bool TDBFuncoesFIB::setFieldNull(const QString& prTable, const QString& prField)
{
    if (!fieldExist(prTable, prField)) return false;
    return runNamed(QStringLiteral("ALTER TABLE ") + prTable + QStringLiteral(" ALTER ") + prField
                        + QStringLiteral(" DROP NOT NULL"),
                    {prTable, prField});
}

bool TDBFuncoesFIB::setFieldPK(const QString& prTable, const QString& prField)
{
    if (!fieldExist(prTable, prField)) return false;
    const QString table = prTable.toUpper();
    return runNamed(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT PK_") + table
                        + QStringLiteral(" PRIMARY KEY ( ID ) "),
                    {table});
}

void TDBFuncoesFIB::dropForeignKey(const QString& prForeignKey, const QString& prTable)
{
    runNamed(QStringLiteral(" ALTER TABLE ") + prTable.toUpper() + QStringLiteral(" DROP CONSTRAINT ")
                 + prForeignKey.toUpper(),
             {prTable, prForeignKey});
}

void TDBFuncoesFIB::dropIndex(const QString& prIndex)
{
    runNamed(QStringLiteral(" DROP INDEX ") + prIndex.toUpper(), {prIndex});
}

void TDBFuncoesFIB::dropField(const QString& prTable, const QString& prField)
{
    runNamed(QStringLiteral(" ALTER TABLE ") + prTable.toUpper() + QStringLiteral(" DROP ") + prField.toUpper(),
             {prTable, prField});
}

void TDBFuncoesFIB::dropTable(const QString& prTable)
{
    runNamed(QStringLiteral("DROP TABLE ") + prTable.toUpper(), {prTable});
}

void TDBFuncoesFIB::renameField(const QString& prTable, const QString& prField, const QString& prNewField)
{
    runNamed(QStringLiteral("ALTER TABLE ") + prTable + QStringLiteral(" ALTER COLUMN ") + prField
                 + QStringLiteral(" TO ") + prNewField,
             {prTable, prField, prNewField});
}

bool TDBFuncoesFIB::runInOneTransaction(const QStringList& sqls)
{
    confirmarLote();
    try {
        // Waits: a drop right after committed changes to the table can meet a lock that the
        // server releases shortly.
        qv::fb::Transaction transaction(db(), qv::fb::TransactionOptions::readCommittedWait(30));
        transaction.start();
        for (const QString& sql : sqls) qv::fb::Statement(transaction, sql).execute();
        transaction.commit();
        if (FCatalogo) FCatalogo->invalidar();
        return true;
    } catch (const std::exception& e) {
        log(qv::errorText(e));
        return false;
    }
}

std::optional<TDBFuncoesFIB::TableShape> TDBFuncoesFIB::readTableShape(const QString& table)
{
    TableShape shape;
    auto columns = getNovoDataSetSelect(kColumnsSql);
    columns->setParam(QStringLiteral("TABELA"), table);
    columns->open();
    for (columns->first(); !columns->eof(); columns->next()) {
        const CatalogueColumn column = columnFromRow(*columns);
        const std::optional<QString> definition = columnDefinition(column);
        if (!definition) {
            log(QStringLiteral("Tipo não suportado na coluna ") + quoted(column.name) + QStringLiteral(" da tabela ")
                    + quoted(table));
            return std::nullopt;
        }
        shape.definitions.append(*definition);
        if (!column.isComputed()) shape.storedColumns.append(identifier(column.name));
    }
    auto key = getNovoDataSetSelect(kPrimaryKeySql);
    key->setParam(QStringLiteral("TABELA"), table);
    key->open();
    for (key->first(); !key->eof(); key->next()) {
        shape.primaryKey.append(identifier(key->fieldByName(QStringLiteral("NM")).asString().trimmed()));
    }
    return shape;
}

void TDBFuncoesFIB::renametable(const QString& prTable, const QString& prNewTable)
{
    if (!ZTK_SqlName::allValid({prTable, prNewTable})) {
        log(QStringLiteral("Nome de objeto inválido: ") + quoted(prTable) + QStringLiteral(" / ") + quoted(prNewTable));
        return;
    }
    const QString from = prTable.toUpper();
    const QString to = prNewTable.toUpper();
    const QString failure = QStringLiteral("ERRO ao renomear a tabela ") + quoted(from) + QStringLiteral(" para ")
                            + quoted(to) + QStringLiteral(": ");
    if (relationExists(to)) {
        log(failure + QStringLiteral("a tabela ") + quoted(to) + QStringLiteral(" já existe"));
        return;
    }
    std::optional<TableShape> shape;
    try {
        if (relationExists(from)) shape = readTableShape(from);
    } catch (const std::exception& e) {
        log(qv::errorText(e));
    }
    if (!shape || shape->storedColumns.isEmpty()) {
        log(failure + QStringLiteral("a tabela ") + quoted(from) + QStringLiteral(" não pôde ser lida"));
        return;
    }

    // The server applies DDL at commit, so the new table must be committed before rows can
    // go into it; the copy and the drop of the old table then stand or fall together.
    if (!run(QStringLiteral("CREATE TABLE ") + to + QStringLiteral(" (") + shape->definitions.join(QStringLiteral(", "))
             + QStringLiteral(")"))) {
        log(failure + QStringLiteral("a nova tabela não foi criada"));
        return;
    }
    const QString columns = shape->storedColumns.join(QStringLiteral(", "));
    if (!runInOneTransaction({QStringLiteral("INSERT INTO ") + to + QStringLiteral(" (") + columns
                                  + QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM ") + from,
                              QStringLiteral("DROP TABLE ") + from})) {
        run(QStringLiteral("DROP TABLE ") + to);
        log(failure + QStringLiteral("a tabela ") + quoted(from) + QStringLiteral(" foi mantida"));
        return;
    }
    if (!shape->primaryKey.isEmpty()) {
        const QString keyName = (QStringLiteral("PK_") + to).left(ZTK_SqlName::kMaxNameBytes);
        run(QStringLiteral("ALTER TABLE ") + to + QStringLiteral(" ADD CONSTRAINT ") + keyName
            + QStringLiteral(" PRIMARY KEY (") + shape->primaryKey.join(QStringLiteral(", ")) + QStringLiteral(")"));
    }
}

// Versions -----------------------------------------------------------------------------------

bool TDBFuncoesFIB::versaoExiste(const QString& prNumVersao)
{
    if (FCatalogo && FCatalogo->temVersao(prNumVersao)) return true;
    return encontra(QStringLiteral("select * from VERSAODB where NU_VERSAODB = :NU_VERSAODB"),
                    {{QStringLiteral("NU_VERSAODB"), prNumVersao}})
        .value_or(false);
}

void TDBFuncoesFIB::addVersao(const QString& prNumVersao)
{
    if (!run(QStringLiteral("insert into VERSAODB (NU_VERSAODB) values(:NU_VERSAODB)"),
             {{QStringLiteral("NU_VERSAODB"), prNumVersao}})) {
        return;
    }
    if (FCatalogo) FCatalogo->anotarVersao(prNumVersao);
}
