#include "services/voran_contrato.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace qv::contrato {

namespace {

void exigirDia(int dia, const char* mensagem)
{
    if (dia < 1 || dia > 31) throw std::invalid_argument(mensagem);
}

}  // namespace

std::optional<qv::Currency> valorProRata(qv::Currency valorContrato, int diaInicio, int diaVencimento)
{
    exigirDia(diaVencimento, "O dia de vencimento deve estar entre 1 e 31.");
    exigirDia(diaInicio, "O dia de início do contrato deve estar entre 1 e 31.");
    const int dias = 30 - diaInicio + diaVencimento;
    if (dias <= 0) return std::nullopt;
    // Multiplied first and rounded once, half away from zero, straight to cents.
    const std::int64_t produto = valorContrato.raw() * dias;
    constexpr std::int64_t divisor = 30 * (qv::Currency::Scale / 100);
    const std::int64_t centavos = (std::abs(produto) + divisor / 2) / divisor;
    return qv::Currency::fromCents(produto < 0 ? -centavos : centavos);
}

QDate proximaValidade(const QDate& dataFaturamento, int diaVencimento)
{
    exigirDia(diaVencimento, "O dia de vencimento deve estar entre 1 e 31.");
    if (!dataFaturamento.isValid()) throw std::invalid_argument("Data de faturamento inválida.");
    const QDate mes = dataFaturamento.addMonths(1);
    const int ultimoDia = mes.month() == 2 ? 28 : mes.daysInMonth();
    return QDate(mes.year(), mes.month(), std::min(diaVencimento, ultimoDia));
}

}  // namespace qv::contrato
