#include "backoffice/framework/texto_moeda.h"

#include <QRegularExpression>

namespace qv {

QString formatarMoeda(Currency valor)
{
    const Currency arredondado = valor.rounded(2);
    const QString simples = QString::fromStdString((arredondado.isNegative() ? -arredondado : arredondado).toString(2, ','));
    const qsizetype virgula = simples.indexOf(QLatin1Char(','));
    QString inteiro = simples.left(virgula);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, QLatin1Char('.'));
    return (arredondado.isNegative() ? QStringLiteral("-") : QString()) + inteiro + simples.mid(virgula);
}

std::optional<Currency> lerMoeda(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,3}(\\.\\d{3})+|\\d{1,15})(,\\d{1,2})?$"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch()) return std::nullopt;
    QString simples = t;
    simples.remove(QLatin1Char('.'));
    return Currency::parse(simples.replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
}

}  // namespace qv
