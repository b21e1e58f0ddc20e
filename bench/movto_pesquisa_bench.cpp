// The movement search over a real database holding 100,000 movements: by plate, by entry day
// and by both, each run as the search window runs it (read-only transaction, every row
// fetched), with the optimiser's plan.

#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/parking/fm_pesq_VORAN_MOVTO.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/schema_model.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMovimentos = 100000;
constexpr int kPlacas = 10000;
constexpr int kRepeticoes = 20;
const QDateTime kInicio(QDate(2026, 1, 1), QTime(0, 0));

double mediana(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

QString placa(int i) { return QStringLiteral("P%1").arg(i % kPlacas, 7, 10, QLatin1Char('0')); }

// One movement every five minutes from the first of January; ten per plate.
void movimentos(qv::fb::Database& db)
{
    qv::fb::Transaction t(db);
    qv::fb::Statement st(t, QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, "
                                           "VL_TOTAL, FK_SITUACAO, FL_STATUS, FK_EMPRESA, FK_CATEGORIA) values (:H, "
                                           "gen_id(GEN_VORAN_MOVTO_ID, 1), :P, :E, :S, 7.5, 'i000000000000000000000004', 0, "
                                           "'i000000000000000000000001', 'i000000000000000000000001')"));
    for (int i = 0; i < kMovimentos; ++i) {
        const QDateTime entrada = kInicio.addSecs(300LL * i);
        st.setParam(QStringLiteral("H"), QStringLiteral("M%1").arg(i, 24, 10, QLatin1Char('0')));
        st.setParam(QStringLiteral("P"), placa(i));
        st.setParam(QStringLiteral("E"), entrada);
        st.setParam(QStringLiteral("S"), entrada.addSecs(3600));
        st.run();
    }
    t.commit();
}

QString plano(qv::fb::Database& db, const TConsultaPesquisa& consulta)
{
    qv::fb::Transaction t(db);
    qv::fb::Statement st(t, consulta.sql);
    return st.plan().simplified();
}

}  // namespace

int main()
{
    qv::test::BancoComSchema banco;
    QElapsedTimer relogio;
    relogio.start();
    movimentos(banco.database());
    std::printf("%d movements (%d plates) written in %.1f s\n", kMovimentos, kPlacas, relogio.nsecsElapsed() / 1e9);

    constexpr int kDia = 100;  // 288 movements a day
    const QDate dia = kInicio.date().addDays(kDia);
    const struct {
        const char* nome;
        TConsultaPesquisa consulta;
    } casos[] = {
        {"by plate", consultaPesquisaMovto(placa(1234), std::nullopt)},
        {"by entry day", consultaPesquisaMovto({}, dia)},
        {"by plate and day", consultaPesquisaMovto(placa(kDia * 288), dia)},
    };
    TExecutorPesquisa executor(banco.banco().db());
    for (const auto& c : casos) {
        std::vector<double> ms;
        for (int i = 0; i < kRepeticoes; ++i) {
            relogio.start();
            executor.executar(c.consulta);
            ms.push_back(relogio.nsecsElapsed() / 1e6);
        }
        std::printf("%-17s %4d rows: median %7.2f ms, max %7.2f ms (%d runs)\n  %s\n", c.nome,
                    executor.dataSet().recordCount(), mediana(ms), *std::max_element(ms.begin(), ms.end()), kRepeticoes,
                    qPrintable(plano(banco.database(), c.consulta)));
    }
    return 0;
}
