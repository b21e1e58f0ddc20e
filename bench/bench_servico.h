#pragma once
// What the equipment benchmarks share: a database with the schema and the casual car table
// set, the installation and the service's settings, made once per program; the server's
// counters around a load; and percentiles of the answer times.

#include "core/un_funcoes.h"
#include "service/un_QVPEquipamento.h"
#include "tests/support/daemon_runner.h"
#include "tests/support/schema_fixture.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qv::bench {

struct AmbienteServico {
    AmbienteServico()
    {
        banco.construir();
        banco.exec(QStringLiteral("update or insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25) "
                                  "values ('%1', 'PK_TABELAPRECOROTATIVO', 'i000000000000000000000001') "
                                  "matching (NM_PARAMETROSIS)")
                       .arg(banco.db().getGenerator(QStringLiteral("PARAMETROSIS"))));
        instalacao.writeDatabaseIni(banco.alvo(), qv::test::Credentials::fromEnvironment());
        funcoes = std::make_unique<TFuncoes>(qv::AppIdentity{"RQ57", "Quadrivo", instalacao.binFolder()});
        servico = std::make_unique<TAmbienteServico>(
            TAmbienteServico{*funcoes, instalacao.confFolder(), "RQ57", "Quadrivo", {}});
    }

    qv::test::SchemaDatabase banco;
    qv::test::TestInstallation instalacao;
    std::unique_ptr<TFuncoes> funcoes;
    std::unique_ptr<TAmbienteServico> servico;
};

inline AmbienteServico& ambiente()
{
    static AmbienteServico a;
    return a;
}

// What the server did for a load, from its monitoring tables: transactions started, pages
// written (each commit of a writing transaction writes and, with forced writes, syncs), and
// record lock waits and conflicts.
struct ContadoresServidor {
    qint64 transacoes = 0;
    qint64 paginasGravadas = 0;
    qint64 esperas = 0;
    qint64 conflitos = 0;
    bool escritaForcada = false;

    static ContadoresServidor ler()
    {
        const auto linhas = ambiente().banco.rows(QStringLiteral(
            "select d.MON$NEXT_TRANSACTION, i.MON$PAGE_WRITES, r.MON$RECORD_WAITS, r.MON$RECORD_CONFLICTS, "
            "d.MON$FORCED_WRITES from MON$DATABASE d "
            "join MON$IO_STATS i on i.MON$STAT_ID = d.MON$STAT_ID "
            "join MON$RECORD_STATS r on r.MON$STAT_ID = d.MON$STAT_ID"));
        const qv::fb::Row& l = linhas.at(0);
        return {l[0].asInt64(), l[1].asInt64(), l[2].asInt64(), l[3].asInt64(), l[4].asInt64() != 0};
    }

    // Prints the counts per operation since `antes`.
    static void relatar(const ContadoresServidor& antes, double operacoes, const char* unidade)
    {
        const ContadoresServidor depois = ler();
        std::printf("per %s: %.1f transactions, %.1f pages written, %.2f record lock waits, %.2f conflicts "
                    "(forced writes %s)\n",
                    unidade, static_cast<double>(depois.transacoes - antes.transacoes) / operacoes,
                    static_cast<double>(depois.paginasGravadas - antes.paginasGravadas) / operacoes,
                    static_cast<double>(depois.esperas - antes.esperas) / operacoes,
                    static_cast<double>(depois.conflitos - antes.conflitos) / operacoes,
                    depois.escritaForcada ? "on" : "off");
    }
};

inline double percentil(std::vector<double> valores, double p)
{
    if (valores.empty()) return 0;
    std::sort(valores.begin(), valores.end());
    const auto posicao = static_cast<size_t>(p * static_cast<double>(valores.size() - 1) + 0.5);
    return valores[std::min(posicao, valores.size() - 1)];
}

// The machine's load averages, printed beside the figures they were measured under.
inline void relatarCargaDaMaquina()
{
    double carga[3] = {0, 0, 0};
    if (getloadavg(carga, 3) == 3) std::printf("machine load average: %.2f %.2f %.2f\n", carga[0], carga[1], carga[2]);
}

}  // namespace qv::bench
