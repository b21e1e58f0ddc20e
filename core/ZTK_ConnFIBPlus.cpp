#include "core/ZTK_ConnFIBPlus.h"

#include "core/un_lote_esquema.h"

#include "platform/fb/error.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"

TZTK_ConnFIBPlus::TZTK_ConnFIBPlus(const QString& connName, const QString& confPath,
                                   const QString& siglaEmpresa, const QString& siglaProjeto)
    : TZTK_Conn(connName, confPath),
      m_defaultDatabase(QStringLiteral("/opt/") + siglaEmpresa + QStringLiteral("/") + siglaProjeto
                        + QStringLiteral("/data/dados.fdb"))
{
}

TZTK_ConnFIBPlus::~TZTK_ConnFIBPlus() = default;

void TZTK_ConnFIBPlus::createDatabaseObjects()
{
    if (!m_db) m_db = std::make_shared<qv::fb::Database>();
    if (!m_defTrans) m_defTrans = std::make_unique<qv::fb::Transaction>(*m_db);
    setDriver(QStringLiteral("FB"));
}

QString TZTK_ConnFIBPlus::ini(const QString& key, const QString& defaultValue) const
{
    return m_ini.getINIParam(DataBaseFileConf(), ConnName(), key, defaultValue);
}

bool TZTK_ConnFIBPlus::connect()
{
    try {
        // Detaching rolls back what is active: a batch on this attachment is committed first.
        confirmarLote();
        createDatabaseObjects();
        m_db->detach();
        // The keys are read one by one, in this order, so that a first start writes the
        // section with all its defaults in this order.
        const QString server = ini(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        const QString port = ini(QStringLiteral("port"), QStringLiteral("3050"));
        const QString file = ini(QStringLiteral("database"), m_defaultDatabase);
        m_db->setDatabaseName(server + QStringLiteral("/") + port + QStringLiteral(":") + file);

        bool isNumber = false;
        const int dialect = ini(QStringLiteral("SQLDialect"), QStringLiteral("3")).toInt(&isNumber);
        if (!isNumber) return false;
        m_db->setSqlDialect(dialect);
        m_db->setLibraryName(ini(QStringLiteral("LibraryName"), QString()));
        m_db->setParams(m_ini.getStringListOfArqINI(DataBaseFileConf(), ConnName() + QStringLiteral("_PARAMS")));

        m_db->attach();
        return m_db->isAttached();
    } catch (...) {
        return false;
    }
}

bool TZTK_ConnFIBPlus::connected()
{
    return m_db && m_db->isConnected();
}

void TZTK_ConnFIBPlus::ExecSQL(const QString& sql)
{
    if (!m_db) return;
    if (lote()) {
        if (lote()->executar(sql, {}, {})) executou(sql);
        return;
    }
    try {
        qv::esquema::comObjetoLivre([&] {
            try {
                qv::fb::Statement statement(*m_defTrans, sql);
                m_defTrans->start();
                statement.execute();
                m_defTrans->commit();
            } catch (...) {
                try {
                    if (m_defTrans->isActive()) m_defTrans->rollback();
                } catch (...) {
                    // The attachment is gone; nothing left to undo.
                }
                throw;
            }
        });
        executou(sql);
    } catch (...) {
        // Refusals are the caller's to find in the catalogue.
    }
}

void TZTK_ConnFIBPlus::ExecScript(const QStringList& sqls)
{
    if (!m_db) return;
    confirmarLote();
    try {
        qv::fb::Script(*m_db).executeAll(sqls);
    } catch (...) {
        // Refusals are the caller's to ignore, as with ExecSQL.
    }
    for (const QString& sql : sqls) executou(sql);
}

std::unique_ptr<qv::fb::DataSet> TZTK_ConnFIBPlus::getDataSet(const QString& tableName)
{
    if (!m_db) throw qv::fb::Error(QStringLiteral("Banco de dados não conectado"));
    if (!ZTK_SqlName::isValid(tableName)) {
        throw qv::fb::Error(QStringLiteral("Nome de tabela inválido: \"%1\"").arg(tableName));
    }
    confirmarLote();
    // The layer's default display formats are the system's ("dd/MM/yyyy hh:mm" and so on).
    auto dataSet = std::make_unique<qv::fb::TableDataSet>(*m_db, tableName.toUpper(), QStringLiteral("ID"));
    dataSet->openTable();
    return dataSet;
}

std::unique_ptr<qv::fb::DataSet> TZTK_ConnFIBPlus::getQuery(const QString& sql, const Params& params)
{
    if (!m_db) throw qv::fb::Error(QStringLiteral("Banco de dados não conectado"));
    confirmarLote();
    auto dataSet = std::make_unique<qv::fb::DataSet>(*m_db);
    // Read-only read committed: started committed by the server, it writes nothing.
    qv::fb::TransactionOptions leitura = qv::fb::TransactionOptions::readCommitted();
    leitura.readOnly = true;
    dataSet->transaction().setOptions(leitura);
    dataSet->setSelectSql(sql);
    dataSet->setParams(params);
    dataSet->open();
    return dataSet;
}

QDateTime TZTK_ConnFIBPlus::getServeDateTime()
{
    return getQuery(QStringLiteral("select first 1 current_timestamp as dh from RDB$DATABASE"))
        ->fieldByName(QStringLiteral("dh"))
        .asDateTime();
}

QDateTime TZTK_ConnFIBPlus::getServeDate()
{
    return getServeDateTime();
}

QDateTime TZTK_ConnFIBPlus::getServeTime()
{
    return getServeDateTime();
}
