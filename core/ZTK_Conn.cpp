#include "core/ZTK_Conn.h"

#include <QRegularExpression>

namespace ZTK_SqlName {

bool isValid(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z0-9_$]+$"));
    return plain.match(name.toUpper()).hasMatch();
}

bool allValid(std::initializer_list<QString> names)
{
    for (const QString& name : names) {
        if (!isValid(name)) return false;
    }
    return true;
}

QString indexNameFor(const QString& constraintName,
                     const std::function<bool(const QString&)>& indexTaken)
{
    const QString full = QStringLiteral("IDX_") + constraintName.toUpper();
    if (full.size() <= kMaxNameBytes) return full;  // plain identifiers: one byte a character
    const QString cut = full.left(kMaxNameBytes);
    if (!indexTaken(cut)) return cut;
    for (int n = 2;; ++n) {
        const QString ending = QStringLiteral("_") + QString::number(n);
        const QString candidate = full.left(kMaxNameBytes - ending.size()) + ending;
        if (!indexTaken(candidate)) return candidate;
    }
}

}  // namespace ZTK_SqlName

TZTK_Conn::TZTK_Conn(const QString& connName, const QString& confPath)
    : FConnName(connName), FConfPath(confPath)
{
}

TZTK_Conn::~TZTK_Conn() = default;

QString TZTK_Conn::DataBaseFileConf() const
{
    return FConfPath + QStringLiteral("/database.ini");
}

bool TZTK_Conn::isFB() const
{
    return FDriver == QLatin1String("FB");
}

QString TZTK_Conn::fieldTypeText(int fieldType, int size, bool required)
{
    const QString notNull = required ? QStringLiteral(" NOT NULL") : QString();
    const auto simple = [&](const char* type) { return QLatin1String(type) + notNull; };
    switch (fieldType) {
    case ftString:
        return QStringLiteral("VARCHAR(%1) CHARACTER SET ISO8859_1 ").arg(size)
               + (required ? QStringLiteral("NOT NULL") : QString()) + QStringLiteral(" COLLATE PT_BR ");
    case ftSmallint: return simple("smallint");
    case ftInteger: return simple("INT");
    case ftBoolean: return simple("SMALLINT");
    case ftCurrency: return simple("NUMERIC(12,2)");
    case ftDate: return simple("DATE");
    case ftTime: return simple("TIME");
    case ftDateTime: return simple("TIMESTAMP");
    case ftBlob: return QStringLiteral("BLOB SUB_TYPE 1 SEGMENT SIZE 16384 CHARACTER SET ISO8859_1 ");
    case ftLargeint: return simple("BIGINT");
    default: return QString();
    }
}

void TZTK_Conn::addTable(const QString& tableName)
{
    addTable(tableName, true, true);
}

void TZTK_Conn::addTable(const QString& tableName, bool /*createPK*/, bool /*autoInc*/)
{
    if (!isFB() || !ZTK_SqlName::isValid(tableName)) return;
    const QString table = tableName.toUpper();
    const QString idType = fieldTypeText(FCreateIDLargeint ? ftLargeint : ftInteger, 0, true);
    // Statements the server would refuse are left out.
    const bool catalogada = FCatalogo && FCatalogo->temTabela(table);
    if (!catalogada) {
        ExecSQL(QStringLiteral("create table ") + table + QStringLiteral(" ") + QStringLiteral(" (ID ") + idType
                + QStringLiteral("); "));
    }
    if (catalogada && FCatalogo->temChavePrimaria(table)) return;
    ExecSQL(QStringLiteral(" ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT PK_") + table
            + QStringLiteral("_ID") + QStringLiteral(" PRIMARY KEY ( ID ); "));
}

void TZTK_Conn::addField(const QString& tableName, const QString& fieldName, int fieldType, int size,
                         bool requerid)
{
    if (!ZTK_SqlName::allValid({tableName, fieldName})) return;
    if (FCatalogo && FCatalogo->temCampo(tableName, fieldName)) return;
    ExecSQL(QStringLiteral("alter table ") + tableName.toUpper() + QStringLiteral(" add ") + fieldName.toUpper()
            + QStringLiteral(" ") + fieldTypeText(fieldType, size, requerid));
}

bool TZTK_Conn::addForeignKey(const QString& foreignKeyName, const QString& tableName,
                              const QString& fieldName, const QString& tableNameRef,
                              const QString& fieldNameRef)
{
    if (!ZTK_SqlName::allValid({foreignKeyName, tableName, fieldName, tableNameRef, fieldNameRef})) return false;
    if (ForeignKeyExist(foreignKeyName) || !tableExist(tableName) || !tableExist(tableNameRef)
        || !fieldExist(tableName, fieldName) || !fieldExist(tableNameRef, fieldNameRef)) {
        return false;
    }
    const QString key = foreignKeyName.toUpper();
    const QString index = ZTK_SqlName::indexNameFor(key, [this](const QString& name) { return indexExist(name); });
    ExecSQL(QStringLiteral(" ALTER TABLE ") + tableName.toUpper() + QStringLiteral(" ADD CONSTRAINT ") + key
            + QStringLiteral(" FOREIGN KEY (") + fieldName.toUpper() + QStringLiteral(") ")
            + QStringLiteral(" REFERENCES ") + tableNameRef.toUpper() + QStringLiteral("(")
            + fieldNameRef.toUpper() + QStringLiteral(")") + QStringLiteral(" USING INDEX ") + index);
    // ExecSQL keeps its refusals to itself: the catalogue says whether the key came to be.
    return ForeignKeyExist(key);
}

QDateTime TZTK_Conn::getServeTime()
{
    return QDateTime();
}

QDateTime TZTK_Conn::getServeDate()
{
    return QDateTime();
}

QDateTime TZTK_Conn::getServeDateTime()
{
    return QDateTime();
}

bool TZTK_Conn::catalogueHasRow(const QString& sql, const Params& params)
{
    try {
        if (FLote) return FLote->temLinha(sql, params);
        const auto ds = getQuery(sql, params);
        return ds && !ds->isEmpty();
    } catch (...) {
        return false;
    }
}

bool TZTK_Conn::tableExist(const QString& tableName)
{
    if (!ZTK_SqlName::isValid(tableName)) return false;
    if (FCatalogo && FCatalogo->temTabela(tableName)) return true;
    return catalogueHasRow(
        QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"),
        {{QStringLiteral("NAME"), tableName.toUpper()}});
}

bool TZTK_Conn::opens(const QString& sql)
{
    try {
        return getQuery(sql) != nullptr;
    } catch (...) {
        return false;
    }
}

bool TZTK_Conn::fieldExist(const QString& tableName, const QString& fieldName)
{
    if (!ZTK_SqlName::allValid({tableName, fieldName}) || !tableExist(tableName)) return false;
    if (FCatalogo && FCatalogo->temCampo(tableName, QStringLiteral("ID")) && FCatalogo->temCampo(tableName, fieldName)) {
        return true;
    }
    if (FLote) return FLote->temCampoEmTabelaComID(tableName, fieldName);
    // Opening the select is the test, and it needs the table's ID column.
    return opens(QStringLiteral("select ") + fieldName.toUpper() + QStringLiteral(" from ") + tableName.toUpper()
                 + QStringLiteral(" where ID is null "));
}

bool TZTK_Conn::ForeignKeyExist(const QString& foreignKeyName)
{
    if (!isFB() || !ZTK_SqlName::isValid(foreignKeyName)) return false;
    if (FCatalogo && FCatalogo->temRestricao(foreignKeyName)) return true;
    return catalogueHasRow(QStringLiteral("select 0   from RDB$RELATION_CONSTRAINTS   where RDB$CONSTRAINT_NAME =  :NAME"),
                           {{QStringLiteral("NAME"), foreignKeyName}});
}

bool TZTK_Conn::generatorExist(const QString& genName)
{
    if (!isFB() || !ZTK_SqlName::isValid(genName)) return false;
    if (FCatalogo && FCatalogo->temGerador(genName)) return true;
    return catalogueHasRow(
        QStringLiteral("select a.RDB$GENERATOR_NAME   from RDB$GENERATORS a  where a.RDB$GENERATOR_NAME = :NAME"),
        {{QStringLiteral("NAME"), genName}});
}

bool TZTK_Conn::triggerExist(const QString& tableName, const QString& triggerName)
{
    if (!isFB() || !ZTK_SqlName::allValid({tableName, triggerName})) return false;
    return catalogueHasRow(QStringLiteral("select RDB$TRIGGER_NAME,        RDB$RELATION_NAME   from RDB$TRIGGERS "
                                          "  where RDB$RELATION_NAME =  :TABELA   and RDB$TRIGGER_NAME =  :GATILHO"),
                           {{QStringLiteral("TABELA"), tableName}, {QStringLiteral("GATILHO"), triggerName}});
}

bool TZTK_Conn::indexExist(const QString& indexName)
{
    if (FCatalogo && FCatalogo->temIndice(indexName)) return true;
    return catalogueHasRow(QStringLiteral("select 0 from RDB$INDICES where RDB$INDEX_NAME = :NAME"),
                           {{QStringLiteral("NAME"), indexName}});
}

void TZTK_Conn::setFieldPrimaryKey(const QString& tableName, const QString& fieldName)
{
    if (!fieldExist(tableName, fieldName)) return;
    const QString table = tableName.toUpper();
    if (FCatalogo && FCatalogo->temChavePrimaria(table)) return;  // a second key is refused
    ExecSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT PK_") + table
            + QStringLiteral("_ID") + QStringLiteral(" PRIMARY KEY ( ") + fieldName + QStringLiteral(" ) "));
}

void TZTK_Conn::setDefaultValue(const QString& tableName, const QString& fieldName, const QString& value)
{
    if (!ZTK_SqlName::allValid({tableName, fieldName})) return;
    ExecSQL(QStringLiteral("alter table ") + tableName + QStringLiteral(" alter ") + fieldName
            + QStringLiteral(" set default ") + value + QStringLiteral(" "));
}

void TZTK_Conn::confirmarLote()
{
    if (FLote) FLote->confirmar();
}

void TZTK_Conn::executou(const QString& sql)
{
    if (FCatalogo && TCatalogoLido::mudaEsquema(sql)) FCatalogo->invalidar();
}

void TZTK_Conn::DropTable(const QString& tableName)
{
    if (!ZTK_SqlName::isValid(tableName)) return;
    ExecSQL(QStringLiteral("drop table ") + tableName);
}
