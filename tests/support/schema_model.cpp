#include "tests/support/schema_model.h"

#include "tests/support/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <stdlib.h>
#include <sys/stat.h>

#include <stdexcept>

namespace qv::test {

namespace {

QString alvoDe(const QString& arquivo) { return QStringLiteral("127.0.0.1/3050:") + arquivo; }

std::unique_ptr<qv::fb::Database> conexao(const QString& alvo)
{
    const Credentials credenciais = Credentials::fromEnvironment();
    auto banco = std::make_unique<qv::fb::Database>();
    banco->setDatabaseName(alvo);
    banco->setParams({QStringLiteral("user_name=") + credenciais.user,
                      QStringLiteral("password=") + credenciais.password, QStringLiteral("lc_ctype=UTF8")});
    return banco;
}

void construirEm(const QString& alvo)
{
    conexao(alvo)->createDatabase(QStringLiteral("ISO8859_1"));
    SchemaDatabase::sobre(alvo)->construir();
}

// A folder the server may write in.
QString novaPasta()
{
    QByteArray pasta = QDir::tempPath().toLocal8Bit() + "/qv-schema-XXXXXX";
    if (!mkdtemp(pasta.data())) throw std::runtime_error("Cannot create a temporary folder for the test database");
    chmod(pasta.constData(), 0777);
    return QString::fromLocal8Bit(pasta);
}

// Models are named after the program's path, so that builds in other folders keep theirs,
// and after its time and size, so that a rebuilt program (maybe of a changed schema) gets a
// model of its own.
struct NomeModelo {
    QString programa;  // common to every build of this program
    QString completo;
};

NomeModelo nomeModelo()
{
    const QFileInfo executavel(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    const QString programa =
        QStringLiteral("qv-modelo-")
        + QString::fromLatin1(
            QCryptographicHash::hash(executavel.filePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12))
        + QLatin1Char('-');
    return {programa, programa + QString::number(executavel.lastModified().toMSecsSinceEpoch(), 16)
                          + QString::number(executavel.size(), 16)};
}

// Models of earlier builds of this program.
void removerModelosAntigos(const NomeModelo& nome)
{
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& antigo : temp.entryInfoList({nome.programa + QLatin1Char('*')}, QDir::Dirs | QDir::Files)) {
        if (antigo.fileName().startsWith(nome.completo)) continue;
        if (antigo.isDir())
            QDir(antigo.filePath()).removeRecursively();
        else
            QFile::remove(antigo.filePath());
    }
}

// The model of this build of the program, built by the first process that asks; empty
// when it cannot be had.
QString arquivoModelo()
{
    const NomeModelo nome = nomeModelo();
    const QString base = QDir::tempPath() + QLatin1Char('/') + nome.completo;
    QLockFile trava(base + QStringLiteral(".lock"));
    trava.setStaleLockTime(10 * 60 * 1000);
    // Short tries rather than lock(), whose growing pauses keep a waiting test asleep long
    // after the model is ready.
    while (!trava.tryLock(200)) {
        if (trava.error() != QLockFile::LockFailedError) return {};
    }
    const QString modelo = base + QStringLiteral("/schema.fdb");
    if (QFile::exists(modelo)) return modelo;
    removerModelosAntigos(nome);
    try {
        QDir().mkpath(base);
        chmod(QFile::encodeName(base).constData(), 0777);
        // Built under another name, so that a model file that exists is always whole.
        const QString parcial = base + QStringLiteral("/parcial.fdb");
        QFile::remove(parcial);
        construirEm(alvoDe(parcial));
        return QFile::rename(parcial, modelo) ? modelo : QString();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

BancoComSchema::BancoComSchema() : m_pasta(novaPasta())
{
    const QString arquivo = m_pasta + QStringLiteral("/teste.fdb");
    m_alvo = alvoDe(arquivo);
    const QString modelo = arquivoModelo();
    if (!modelo.isEmpty() && QFile::copy(modelo, arquivo)) {
        // The server opens the copy as a user of its own.
        chmod(QFile::encodeName(arquivo).constData(), 0666);
    } else {
        QFile::remove(arquivo);
        construirEm(m_alvo);
    }
}

BancoComSchema::~BancoComSchema()
{
    // Every attachment of ours goes first, so that the database can be dropped.
    m_banco.reset();
    m_propria.reset();
    try {
        attachAnother()->dropDatabase();
    } catch (const std::exception&) {
        // The folder goes anyway.
    }
    QDir(m_pasta).removeRecursively();
}

SchemaDatabase& BancoComSchema::banco()
{
    if (!m_banco) m_banco = SchemaDatabase::sobre(m_alvo);
    return *m_banco;
}

qv::fb::Database& BancoComSchema::database()
{
    if (!m_propria) m_propria = attachAnother();
    return *m_propria;
}

std::unique_ptr<qv::fb::Database> BancoComSchema::attachAnother() const
{
    auto banco = conexao(m_alvo);
    banco->attach();
    return banco;
}

}  // namespace qv::test
