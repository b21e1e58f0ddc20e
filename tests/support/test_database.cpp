#include "tests/support/test_database.h"

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace qv::test {

namespace {

const char* const passwordFile = "/etc/firebird/3.0/SYSDBA.password";

QString unquoted(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

Credentials Credentials::fromEnvironment()
{
    Credentials c{qEnvironmentVariable("ISC_USER"), qEnvironmentVariable("ISC_PASSWORD")};
    if (!c.user.isEmpty() && !c.password.isEmpty())
        return c;
    QFile f(QString::fromLatin1(passwordFile));
    if (f.open(QIODevice::ReadOnly)) {
        static const QRegularExpression line(QStringLiteral("^\\s*(ISC_USER|ISC_PASSWORD)\\s*=(.*)$"));
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const auto m = line.match(QString::fromUtf8(raw));
            if (!m.hasMatch())
                continue;
            (m.captured(1) == u"ISC_USER" ? c.user : c.password) = unquoted(m.captured(2));
        }
    }
    if (c.user.isEmpty())
        c.user = QStringLiteral("SYSDBA");
    if (c.password.isEmpty())
        throw std::runtime_error("No database credentials: set ISC_USER/ISC_PASSWORD or make "
                                 "/etc/firebird/3.0/SYSDBA.password readable");
    return c;
}

TempDatabase::TempDatabase() : m_credentials(Credentials::fromEnvironment())
{
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/qv-db-XXXXXX";
    if (!mkdtemp(folder.data()))
        throw std::runtime_error("Cannot create a temporary folder for the test database");
    m_folder = QString::fromLocal8Bit(folder);
    // The server runs as its own user and must be able to create the file here.
    chmod(folder.constData(), 0777);
    m_connectionString = QStringLiteral("127.0.0.1/3050:") + m_folder + QStringLiteral("/test.fdb");
    m_db = std::make_unique<qv::fb::Database>();
    m_db->setDatabaseName(m_connectionString);
    m_db->setParams(connectionParams());
    try {
        m_db->createDatabase(QStringLiteral("ISO8859_1"));
    } catch (...) {
        QDir(m_folder).removeRecursively();
        throw;
    }
}

TempDatabase::~TempDatabase()
{
    try {
        if (!m_db->isAttached())
            m_db->attach();
        m_db->dropDatabase();
    } catch (const std::exception&) {
        // The folder goes anyway; a server that cannot be reached leaves nothing to drop.
    }
    m_db.reset();
    QDir(m_folder).removeRecursively();
}

QStringList TempDatabase::connectionParams() const
{
    return {QStringLiteral("user_name=") + m_credentials.user, QStringLiteral("password=") + m_credentials.password,
            QStringLiteral("lc_ctype=UTF8")};
}

std::unique_ptr<qv::fb::Database> TempDatabase::attachAnother() const
{
    auto db = std::make_unique<qv::fb::Database>();
    db->setDatabaseName(m_connectionString);
    db->setParams(connectionParams());
    db->attach();
    return db;
}

void execCommitted(qv::fb::Database& db, const QString& sql,
                   const qv::fb::Params& params)
{
    qv::fb::Transaction transaction(db);
    qv::fb::Statement statement(transaction, sql);
    statement.setParams(params);
    statement.execute();
    transaction.commit();
}

}  // namespace qv::test
