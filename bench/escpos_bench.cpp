// Receipt printing: building and encoding an exit receipt with five payment rows, and the
// time from the print call to the last byte received by a network printer on loopback.

#include "platform/escpos/impressora.h"
#include "services/un_DocumentosImpressora.h"
#include "tests/support/receptor_tcp.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QString reciboCincoPagamentos()
{
    const TEmpresaRecibo empresa{u"ESTACIONAMENTO CENTRAL"_s, u"12.345.678/0001-90"_s, u"RUA DAS FLORES, 100"_s,
                                 u"CENTRO"_s, u"SÃO PAULO"_s, u"SP"_s};
    const QDateTime entrada(QDate(2026, 12, 17), QTime(8, 5, 9));
    const TReciboSaida recibo{u"123"_s, entrada, entrada.addSecs(8640), u"ROTATIVO CARRO"_s, u"ABC1D23"_s, u"02:24"_s,
                              qv::Currency::fromInt(50), {}, u"JOÃO DA SILVA"_s, u"10:45"_s, 990000000123, u"PRATA"_s,
                              u"FIAT"_s, u"RISCO NA PORTA"_s};
    TComplementoReciboSaida c;
    for (const char* forma : {"DINHEIRO", "CARTÃO DÉBITO", "CARTÃO CRÉDITO", "PIX", "VALE"}) {
        c.pagamentos.push_back({QString::fromUtf8(forma), qv::Currency::fromInt(11)});
    }
    c.valorTotalTroco = qv::Currency::fromInt(5);
    c.usaNFS = true;
    c.numRPS = u"45"_s;
    c.numSerieRPS = u"A1"_s;
    c.cpfCnpjCliente = u"12345678901"_s;
    c.nomeCliente = u"JOÃO DA SILVA"_s;
    c.registraSaidaBaixa = true;
    c.codBarras = {true, u"EAN13"_s};
    return reciboSaida(empresa, recibo, c, 48);
}

void BM_ConstruirECodificarRecibo(benchmark::State& state)
{
    qv::escpos::Impressora impressora;
    impressora.setModelo(qv::escpos::Modelo::Epson);
    for (auto _ : state) {
        benchmark::DoNotOptimize(impressora.codificarTexto(reciboCincoPagamentos()));
    }
}
BENCHMARK(BM_ConstruirECodificarRecibo);

void BM_ImprimirAteUltimoByteTcp(benchmark::State& state)
{
    qv::test::ReceptorTcp receptor;
    qv::escpos::Impressora impressora;
    impressora.setModelo(qv::escpos::Modelo::Epson);
    impressora.setPorta(u"tcp:127.0.0.1:%1"_s.arg(receptor.porta()));
    impressora.ativar();
    const QString texto = reciboCincoPagamentos();
    std::size_t conexao = 1;  // the activation's connection is the first
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        impressora.imprimir(texto);
        if (receptor.recebido(conexao).isEmpty()) {
            state.SkipWithError("nothing received");
            break;
        }
        const auto fim = receptor.ultimoByte(conexao++);
        state.SetIterationTime(std::chrono::duration<double>(fim - inicio).count());
    }
}
BENCHMARK(BM_ImprimirAteUltimoByteTcp)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
