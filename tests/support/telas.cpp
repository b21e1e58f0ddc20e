#include "tests/support/telas.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <utility>

namespace qv::test {

void noProximoDialogo(std::function<void(QWidget&)> passo)
{
    QTimer::singleShot(0, [passo = std::move(passo)] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        passo(*d);
    });
}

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
