#include "tests/support/schema_fixture.h"

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_QVPBuildDataBase.h"

#include <QFile>

namespace qv::test {

namespace {

const QString kColunasSql = QStringLiteral(
    "select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, coalesce(f.RDB$FIELD_SUB_TYPE, 0),"
    " coalesce(f.RDB$CHARACTER_LENGTH, 0), coalesce(f.RDB$FIELD_PRECISION, 0), coalesce(f.RDB$FIELD_SCALE, 0),"
    " coalesce(rf.RDB$NULL_FLAG, 0), trim(cs.RDB$CHARACTER_SET_NAME), trim(co.RDB$COLLATION_NAME)"
    " from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
    " left join RDB$CHARACTER_SETS cs on cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID"
    " left join RDB$COLLATIONS co on co.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID"
    "  and co.RDB$COLLATION_ID = coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, 0)"
    " where rf.RDB$RELATION_NAME = '%1' order by rf.RDB$FIELD_POSITION");

QString tipoColuna(const qv::fb::Row& r)
{
    const int tipo = r[1].asInteger();
    const int subTipo = r[2].asInteger();
    const int tamanho = r[3].asInteger();
    const int escala = r[5].asInteger();
    const QString texto = r[7].asString() + QLatin1Char(' ') + r[8].asString();
    QString t;
    if ((tipo == 7 || tipo == 8 || tipo == 16) && (escala < 0 || subTipo != 0)) {
        t = QStringLiteral("NUMERIC(%1,%2)").arg(r[4].asInteger()).arg(-escala);
    } else {
        switch (tipo) {
        case 7: t = QStringLiteral("SMALLINT"); break;
        case 8: t = QStringLiteral("INTEGER"); break;
        case 16: t = QStringLiteral("BIGINT"); break;
        case 12: t = QStringLiteral("DATE"); break;
        case 13: t = QStringLiteral("TIME"); break;
        case 35: t = QStringLiteral("TIMESTAMP"); break;
        case 14: t = QStringLiteral("CHAR(%1) ").arg(tamanho) + texto; break;
        case 37: t = QStringLiteral("VARCHAR(%1) ").arg(tamanho) + texto; break;
        case 261:
            t = subTipo == 1 ? QStringLiteral("BLOB TEXT ") + r[7].asString() : QStringLiteral("BLOB");
            break;
        default: t = QStringLiteral("TIPO%1").arg(tipo);
        }
    }
    return t + (r[6].asInteger() != 0 ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"));
}

}  // namespace

const QString SchemaDatabase::kPrefixo = QStringLiteral("100000000000000");
const QString SchemaDatabase::kSenhaAdmin = QStringLiteral("Senha-de-teste-7");

SchemaDatabase::SchemaDatabase(const QString& senhaAdmin)
    : m_temp(std::make_unique<TempDatabase>()), m_alvo(m_temp->connectionString())
{
    abrir(senhaAdmin);
}

SchemaDatabase::SchemaDatabase(Existente, const QString& alvo) : m_alvo(alvo)
{
    abrir(kSenhaAdmin);
}

std::unique_ptr<SchemaDatabase> SchemaDatabase::sobre(const QString& alvo)
{
    return std::unique_ptr<SchemaDatabase>(new SchemaDatabase(Existente{}, alvo));
}

qv::fb::Database& SchemaDatabase::propria()
{
    if (m_temp) return m_temp->database();
    if (!m_propria) {
        const Credentials credentials = Credentials::fromEnvironment();
        m_propria = std::make_unique<qv::fb::Database>();
        m_propria->setDatabaseName(m_alvo);
        m_propria->setParams({QStringLiteral("user_name=") + credentials.user,
                              QStringLiteral("password=") + credentials.password});
        m_propria->attach();
    }
    return *m_propria;
}

void SchemaDatabase::escreverDatabaseIni(const QString& porta)
{
    const QString& target = m_alvo;  // host/port:file
    const qsizetype slash = target.indexOf(QLatin1Char('/'));
    const qsizetype colon = target.indexOf(QLatin1Char(':'), slash);
    QString ini = QStringLiteral("[CONN_01]\r\nserver=%1\r\nport=%2\r\ndatabase=%3\r\nSQLDialect=3\r\n")
                      .arg(target.left(slash), porta.isEmpty() ? target.mid(slash + 1, colon - slash - 1) : porta,
                           target.mid(colon + 1));
    const Credentials credentials = Credentials::fromEnvironment();
    const QStringList params = {QStringLiteral("user_name=") + credentials.user,
                                QStringLiteral("password=") + credentials.password, QStringLiteral("lc_ctype=UTF8")};
    ini += QStringLiteral("[CONN_01_PARAMS]\r\nCountParam=%1\r\n").arg(params.size());
    for (qsizetype i = 0; i < params.size(); ++i) ini += QStringLiteral("%1=%2\r\n").arg(i).arg(params[i]);
    QFile file(m_confDir.filePath(QStringLiteral("database.ini")));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("database.ini cannot be written");
    file.write(ini.toLatin1());
    file.close();
}

void SchemaDatabase::derrubarConexao()
{
    qint64 id = 0;
    {
        qv::fb::Transaction transaction(*m_conn->FBConn());
        qv::fb::Statement statement(transaction, QStringLiteral("select current_connection from RDB$DATABASE"));
        statement.execute();
        id = statement.field(0).asInt64();
        transaction.commit();
    }
    exec(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(id));
}

void SchemaDatabase::servidorDisponivel(bool disponivel)
{
    // Port 1: refused at once on the loopback.
    escreverDatabaseIni(disponivel ? QString() : QStringLiteral("1"));
}

void SchemaDatabase::conectarPelaPorta(quint16 porta)
{
    escreverDatabaseIni(porta ? QString::number(porta) : QString());
    if (!m_conn->connect()) throw std::runtime_error("the program cannot attach through the port");
}

ProgramaPelaPorta::~ProgramaPelaPorta()
{
    try {
        m_banco.conectarPelaPorta(0);
    } catch (const std::exception&) {
        // The next operation of the program reconnects through the failure reading.
    }
}

void SchemaDatabase::abrir(const QString& senhaAdmin)
{
    escreverDatabaseIni(QString());

    m_conn = std::make_unique<TZTK_ConnFIBPlus>(QStringLiteral("CONN_01"), m_confDir.path(), QStringLiteral("RQ57"),
                                                QStringLiteral("Quadrivo"));
    m_conn->setCreateIDLargeint(true);
    if (!m_conn->connect()) throw std::runtime_error("the connection did not attach");

    const auto log = [this](const QString& texto) {
        const std::lock_guard lock(m_logMutex);
        m_log.append(texto);
    };
    m_helper = std::make_unique<TDBFuncoesFIB>(log, [] { return kPrefixo; });
    m_helper->setDatabase(m_conn->FBConn());
    m_ctx = std::make_unique<TSchemaContext>(TSchemaContext{
        *m_helper, *m_conn, log, [] { return kPrefixo; }, [senhaAdmin] { return senhaAdmin; },
        [] { return QStringLiteral("i000000000000000000000001"); }});
}

SchemaDatabase::~SchemaDatabase()
{
    // The program's attachment goes first, so that the database can be dropped.
    m_helper->setDatabase(nullptr);
    m_conn.reset();
    m_propria.reset();
}

void SchemaDatabase::construir()
{
    construirBanco(*m_ctx);
}

QStringList SchemaDatabase::takeLog()
{
    const std::lock_guard lock(m_logMutex);
    return std::exchange(m_log, {});
}

void SchemaDatabase::exec(const QString& sql)
{
    qv::fb::Transaction transaction(propria());
    qv::fb::Statement(transaction, sql).execute();
    transaction.commit();
}

std::vector<qv::fb::Row> SchemaDatabase::rows(const QString& sql)
{
    qv::fb::Transaction transaction(propria());
    qv::fb::Statement statement(transaction, sql);
    statement.open();
    std::vector<qv::fb::Row> result = statement.fetchAll();
    statement.close();
    transaction.commit();
    return result;
}

std::optional<qv::fb::Value> SchemaDatabase::scalar(const QString& sql)
{
    const std::vector<qv::fb::Row> result = rows(sql);
    if (result.empty() || result.front().empty()) return std::nullopt;
    return result.front().front();
}

qint64 SchemaDatabase::count(const QString& sql)
{
    return scalar(sql).value_or(qv::fb::Value(0)).asInt64();
}

std::map<QString, QString> SchemaDatabase::colunas(const QString& tabela)
{
    std::map<QString, QString> result;
    for (const qv::fb::Row& r : rows(kColunasSql.arg(tabela))) result[r[0].asString()] = tipoColuna(r);
    return result;
}

QStringList SchemaDatabase::tabelas()
{
    QStringList result;
    for (const qv::fb::Row& r :
         rows(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS"
                             " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by 1"))) {
        result.append(r[0].asString());
    }
    return result;
}

QStringList SchemaDatabase::retrato()
{
    QStringList linhas;
    for (const QString& tabela : tabelas()) {
        linhas.append(QStringLiteral("%1 rows=%2").arg(tabela).arg(count(QStringLiteral("select count(*) from ") + tabela)));
        for (const auto& [coluna, tipo] : colunas(tabela)) linhas.append(tabela + QLatin1Char('.') + coluna + QLatin1Char(' ') + tipo);
    }
    for (const qv::fb::Row& r :
         rows(QStringLiteral("select trim(c.RDB$RELATION_NAME) || ' ' || trim(c.RDB$CONSTRAINT_NAME) || ' '"
                             " || trim(c.RDB$CONSTRAINT_TYPE) || ' ' || coalesce(trim(c.RDB$INDEX_NAME), '-')"
                             " from RDB$RELATION_CONSTRAINTS c order by 1"))) {
        linhas.append(r[0].asString());
    }
    for (const qv::fb::Row& r : rows(QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS"
                                                     " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"))) {
        const QString nome = r[0].asString();
        linhas.append(nome + QLatin1Char('=')
                      + scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(nome))->asString());
    }
    for (const qv::fb::Row& r : rows(QStringLiteral("select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES"
                                                     " where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"))) {
        linhas.append(QStringLiteral("procedure ") + r[0].asString());
    }
    return linhas;
}

QStringList diferencas(const QStringList& esperado, const QStringList& obtido)
{
    QStringList diferentes;
    for (const QString& linha : esperado)
        if (!obtido.contains(linha)) diferentes.append(QStringLiteral("- ") + linha);
    for (const QString& linha : obtido)
        if (!esperado.contains(linha)) diferentes.append(QStringLiteral("+ ") + linha);
    return diferentes;
}

}  // namespace qv::test
