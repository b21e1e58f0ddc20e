#include "services/faixas_horario.h"

#include <algorithm>

namespace qv {

namespace {

int minutoDe(const QTime& hora)
{
    return hora.isValid() ? hora.hour() * 60 + hora.minute() : 0;
}

QString horaTexto(int minutos)
{
    return QStringLiteral("%1:%2")
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString faixaTexto(const VoranBand& f)
{
    return horaTexto(minutoDe(f.hrInicio)) + QStringLiteral(" - ") + horaTexto(minutoDe(f.hrFim));
}

int comprimento(const VoranBand& f)
{
    return minutoDe(f.hrFim) - minutoDe(f.hrInicio);
}

}  // namespace

TVerificacaoFaixas verificarFaixas(std::span<const VoranBand> faixas)
{
    using S = TVerificacaoFaixas::Situacao;
    std::vector<const VoranBand*> ordem;
    for (const VoranBand& f : faixas) {
        // The tolerance band may end at 00:00: that is how a table does without tolerance.
        if (f.flTolerancia ? comprimento(f) < 0 : comprimento(f) <= 0)
            return {S::Recusada,
                    QStringLiteral("A faixa %1 deve terminar depois do seu início.").arg(faixaTexto(f))};
        if (f.vlTabPrecoHorario < Currency())
            return {S::Recusada, QStringLiteral("O valor da faixa %1 não pode ser negativo.").arg(faixaTexto(f))};
        if (comprimento(f) > 0) ordem.push_back(&f);
    }
    std::stable_sort(ordem.begin(), ordem.end(), [](const VoranBand* a, const VoranBand* b) {
        return minutoDe(a->hrInicio) < minutoDe(b->hrInicio);
    });
    for (std::size_t i = 1; i < ordem.size(); ++i) {
        if (minutoDe(ordem[i]->hrInicio) < minutoDe(ordem[i - 1]->hrFim))
            return {S::Recusada, QStringLiteral("A faixa %1 se sobrepõe à faixa %2.")
                                     .arg(faixaTexto(*ordem[i]), faixaTexto(*ordem[i - 1]))};
    }
    int fimAnterior = 0;
    for (const VoranBand* f : ordem) {
        if (minutoDe(f->hrInicio) > fimAnterior)
            return {S::Lacuna, QStringLiteral("Nenhuma faixa cobre o intervalo de %1 a %2: uma permanência nele "
                                              "será cobrada pela faixa seguinte.\rDeseja gravar assim mesmo?")
                                   .arg(horaTexto(fimAnterior), horaTexto(minutoDe(f->hrInicio)))};
        fimAnterior = minutoDe(f->hrFim);
    }
    return {};
}

TVerificacaoFaixas verificarFaixa(const VoranBand& faixa, std::span<const VoranBand> ativasDaTabela)
{
    std::vector<VoranBand> todas;
    todas.push_back(faixa);
    for (const VoranBand& f : ativasDaTabela)
        if (faixa.handle25.isEmpty() || f.handle25 != faixa.handle25) todas.push_back(f);
    return verificarFaixas(todas);
}

}  // namespace qv
