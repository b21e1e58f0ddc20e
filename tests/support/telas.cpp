#include "tests/support/telas.h"

#include <QDir>

namespace qv::test {

QString pastaTelas()
{
    const QString pasta = QStringLiteral(QV_PASTA_TELAS);
    QDir().mkpath(pasta);
    return pasta;
}

bool gravarTela(QWidget& janela, const QString& nome)
{
    const QString pasta = pastaTelas();
    return janela.grab().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png"));
}

}  // namespace qv::test
