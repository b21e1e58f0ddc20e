// Exit price of a month-long stay over a table of hourly bands.

#include "services/voran_price.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<qv::VoranBand> hourlyBands()
{
    std::vector<qv::VoranBand> bands;
    for (int hour = 0; hour < 24; ++hour) {
        qv::VoranBand band;
        band.handle25 = QStringLiteral("FAIXA%1").arg(hour, 2, 10, QLatin1Char('0'));
        band.fkCategoria = QStringLiteral("TABELA");
        band.hrInicio = QTime(hour, 0);
        band.hrFim = hour < 23 ? QTime(hour + 1, 0) : QTime(23, 59);
        band.vlTabPrecoHorario = qv::Currency::fromInt(5 + hour);
        band.finPlContaId = QStringLiteral("1");
        band.flTolerancia = hour == 0;
        band.fkFormaRecConv = hour % 2 ? qv::kFormaRecConvConveniadoPaga : qv::kFormaRecConvClientePaga;
        bands.push_back(band);
    }
    return bands;
}

void priceOfThirtyDays(benchmark::State& state)
{
    const std::vector<qv::VoranBand> bands = hourlyBands();
    qv::VoranPriceInput input;
    input.dhEntrada = QDateTime(QDate(2024, 3, 1), QTime(7, 42), Qt::UTC);
    input.dhSaida = input.dhEntrada.addDays(30).addSecs(5 * 3600 + 17 * 60 + 9);
    input.convenio = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::priceOverBands(bands, input));
}
BENCHMARK(priceOfThirtyDays)->ArgName("convenio")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
