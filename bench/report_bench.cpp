// 30,000 rows of a landscape access listing: layout alone, and layout written to PDF.

#include "platform/report/render.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QBuffer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace qv::report;

Report accessListing(int rows)
{
    auto data = std::make_shared<MemoryRows>(QStringList{"DE_PLACA", "DH_ENTRADA", "DH_SAIDA", "TM_PERMANENCIA",
                                                         "NM_PRODUTO", "NM_ENTIDADE", "VL_CP", "VL_AVULSO",
                                                         "VL_TOTAL"});
    const QDateTime start(QDate(2026, 1, 1), QTime(7, 0));
    for (int i = 0; i < rows; ++i) {
        const qv::Currency avulso = qv::Currency::fromCents(500 + i % 3000);
        data->append({QStringLiteral("ABC%1").arg(i % 10000, 4, 10, QLatin1Char('0')), start.addSecs(i * 60),
                      start.addSecs(i * 60 + 5400), QStringLiteral("1 hr, 30 min"), QStringLiteral("Rotativo carro"),
                      i % 5 ? QString() : QStringLiteral("Empresa Conveniada Ltda"), qv::Currency(), avulso, avulso});
    }
    Report r;
    r.page.orientation = QPageLayout::Landscape;
    r.title.height = 14;
    r.title.text({0, 0, 277, 8}, "Relatório de Acesso por Período", {.pointSize = 14, .bold = true});
    r.title.text({0, 8, 277, 5}, "Emissão: " + printTime());
    r.pageFooter.height = 6;
    r.pageFooter.text({0, 1, 277, 5}, pageNumber() + " de " + totalPages(), {.align = Qt::AlignRight});
    Section& s = r.addSection(data);
    struct Column {
        const char* field;
        const char* title;
        double width;
        const char* format;
    };
    const Column columns[] = {{"DE_PLACA", "Placa", 20, ""},
                              {"DH_ENTRADA", "Entrada", 32, "dd/mm/yyyy hh:mm:ss"},
                              {"DH_SAIDA", "Saída", 32, "dd/mm/yyyy hh:mm:ss"},
                              {"TM_PERMANENCIA", "Permanencia", 30, ""},
                              {"NM_PRODUTO", "Tabela", 40, ""},
                              {"NM_ENTIDADE", "Credenciado", 50, ""},
                              {"VL_CP", "PÓS", 24, "#,##0.00"},
                              {"VL_AVULSO", "Avulso", 24, "#,##0.00"},
                              {"VL_TOTAL", "Total", 25, "#,##0.00"}};
    s.columnHeader.height = 5;
    s.detail.height = 4.5;
    double x = 0;
    for (const Column& c : columns) {
        const Qt::Alignment align = *c.format == '#' ? Qt::AlignRight : Qt::AlignLeft;
        s.columnHeader.text({x, 0, c.width, 5}, c.title, {.bold = true, .align = align});
        s.detail.text({x, 0, c.width, 4.5}, field(c.field, QString::fromUtf8(c.format)), {.align = align});
        x += c.width;
    }
    r.summary.height = 6;
    r.summary.text({0, 1, 100, 5}, "Qtde: " + count());
    r.summary.text({228, 1, 49, 5}, sum("VL_TOTAL", "%2.2f"), {.align = Qt::AlignRight});
    return r;
}

void layout30000(benchmark::State& state)
{
    const Report r = accessListing(30000);
    for (auto _ : state) benchmark::DoNotOptimize(r.prepare());
}
BENCHMARK(layout30000)->Iterations(1)->Unit(benchmark::kMillisecond);

void layoutAndPdf30000(benchmark::State& state)
{
    const Report r = accessListing(30000);
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const PreparedReport prepared = r.prepare();
        writePdf(prepared, out);
        state.counters["pages"] = prepared.pageCount();
        state.counters["MB"] = out.data().size() / 1e6;
    }
}
BENCHMARK(layoutAndPdf30000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
