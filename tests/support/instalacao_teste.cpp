#include "tests/support/instalacao_teste.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace qv::test {
namespace {

void escrever(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + caminho.toStdString());
    f.write(bytes);
}

}  // namespace

InstalacaoTeste::InstalacaoTeste(const QString& subpastaBase) : m_path(qgetenv("PATH"))
{
    const QString base = m_pasta.path() + subpastaBase;
    QDir().mkpath(base + QStringLiteral("/BIN"));
    QDir().mkpath(base + QStringLiteral("/CONF"));
    escrever(base + QStringLiteral("/BIN/path.ini"), "[APLICATION]\r\nFULLPATHTAVEK=" + base.toUtf8() + "\r\n");
    escrever(base + QStringLiteral("/CONF/CONFIG.INI"), {});
    qputenv("QUADRIVO_REGISTRY", QFile::encodeName(m_pasta.path() + QStringLiteral("/registry.ini")));
    m_funcoes.emplace(qv::AppIdentity{QStringLiteral("RQ57"), QStringLiteral("Quadrivo"), base + QStringLiteral("/BIN")});
}

InstalacaoTeste::~InstalacaoTeste()
{
    qputenv("PATH", m_path);
    qunsetenv("QUADRIVO_REGISTRY");
}

void InstalacaoTeste::definir(const QString& secao, const QString& chave, const QString& valor)
{
    m_funcoes->setINIParam(m_funcoes->getFileNameConfApplication(), secao, chave, valor);
}

}  // namespace qv::test
