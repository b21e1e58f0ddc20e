/*
 * Turns a Currency into Brazilian money text and typed text back into a Currency, and words the
 * warning for a refused text. lerMoedaDigitada does the reading and returns either an amount or
 * the one reason that refused it; lerMoeda keeps just the amount. The caller hands that reason on
 * to msgMoedaRecusada or msgValorPagamento.
 */
#include "backoffice/framework/texto_moeda.h"

#include "services/payment_grid.h"

#include <QRegularExpression>

#include <algorithm>

namespace qv {

namespace {

// Digits of whole reais that kMaiorValorMoeda has.
constexpr qsizetype kDigitosInteiros = 10;

}  // namespace

QString formatarMoeda(Currency valor)
{
    // Rounding comes before the sign test, so -0.004 becomes zero and shows "0,00" without a
    // minus.
    const Currency arredondado = valor.rounded(2);
    const QString simples = QString::fromStdString((arredondado.isNegative() ? -arredondado : arredondado).toString(2, ','));
    const qsizetype virgula = simples.indexOf(QLatin1Char(','));
    QString inteiro = simples.left(virgula);
    // Dots go in from right to left, so positions still to come don't shift: "1234567" gets one at
    // 4, then one at 1, giving "1.234.567".
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, QLatin1Char('.'));
    return (arredondado.isNegative() ? QStringLiteral("-") : QString()) + inteiro + simples.mid(virgula);
}

TLeituraMoeda lerMoedaDigitada(const QString& texto, bool aceitaNegativo, Currency maior)
{
    static const QRegularExpression forma(QStringLiteral("^(-?)(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d+))?$"));
    const auto m = forma.match(texto.trimmed());
    if (!m.hasMatch()) return {std::nullopt, TRecusaMoeda::Forma};
    const bool negativo = !m.capturedView(1).isEmpty();
    if (negativo && !aceitaNegativo) return {std::nullopt, TRecusaMoeda::Negativo};
    const QString decimais = m.captured(3);
    if (decimais.size() > 2) return {std::nullopt, TRecusaMoeda::Decimais};
    QString inteiro = m.captured(2);
    inteiro.remove(QLatin1Char('.'));
    while (inteiro.size() > 1 && inteiro.front() == QLatin1Char('0')) inteiro.remove(0, 1);
    // Leading zeros are gone by now, so at most ten digits reach the conversion and the product
    // below stays far inside 64 bits.
    if (inteiro.size() > kDigitosInteiros) return {std::nullopt, TRecusaMoeda::Maior};
    // Decimals are padded on the right: "12,5" gives 1200 + 50 = 1250 cents, and no decimals count
    // as "00".
    const std::int64_t centavos = inteiro.toLongLong() * 100 + decimais.leftJustified(2, QLatin1Char('0')).toLongLong();
    const Currency valor = Currency::fromCents(centavos);
    // The magnitude is tested before the sign is applied, so one limit serves both signs.
    if (valor > std::min(maior, kMaiorValorMoeda)) return {std::nullopt, TRecusaMoeda::Maior};
    return {negativo ? -valor : valor, TRecusaMoeda::Nenhuma};
}

std::optional<Currency> lerMoeda(const QString& texto)
{
    return lerMoedaDigitada(texto).valor;
}

QString msgMoedaRecusada(const QString& rotulo, const QString& texto, TRecusaMoeda recusa, Currency maior)
{
    switch (recusa) {
    case TRecusaMoeda::Nenhuma: return {};
    case TRecusaMoeda::Negativo:
        return QStringLiteral("O campo \"%1\" não aceita valor negativo: %2.").arg(rotulo, texto.trimmed());
    case TRecusaMoeda::Decimais:
        return QStringLiteral("O campo \"%1\" aceita no máximo duas casas decimais: %2.").arg(rotulo, texto.trimmed());
    case TRecusaMoeda::Maior:
        return QStringLiteral("O campo \"%1\" aceita no máximo %2.").arg(rotulo, formatarMoeda(std::min(maior, kMaiorValorMoeda)));
    case TRecusaMoeda::Forma: break;
    }
    return QStringLiteral("Valor inválido no campo \"%1\": %2 (use o formato 1.234,56).").arg(rotulo, texto.trimmed());
}

QString msgValorPagamento(const QString& texto, TRecusaMoeda recusa)
{
    switch (recusa) {
    case TRecusaMoeda::Nenhuma: return {};
    case TRecusaMoeda::Decimais: return PaymentGrid::refusalText(PaymentGrid::Outcome::NotCents);
    case TRecusaMoeda::Maior: return msgMoedaRecusada(QStringLiteral("Valor"), texto, recusa);
    case TRecusaMoeda::Forma:
    case TRecusaMoeda::Negativo: break;
    }
    return QStringLiteral("Informe um valor válido.");
}

}  // namespace qv
