// The schema work of a program's start (base, framework, financial and product builders)
// on an empty database and on one that is already current. "transactions" is the count the
// server handed out per start, "page_writes" the database pages it wrote (each commit writes
// with forced writes), "per_transaction" the time each transaction took.

#include "core/ZTK_ConnFIBPlus.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_QVPBuildDataBase.h"
#include "tests/support/test_database.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// A program's connection, helper and schema context over a fresh database.
class Programa {
public:
    Programa()
    {
        const QString target = m_db.connectionString();  // host/port:file
        const qsizetype slash = target.indexOf(QLatin1Char('/'));
        const qsizetype colon = target.indexOf(QLatin1Char(':'), slash);
        QString ini = QStringLiteral("[CONN_01]\r\nserver=%1\r\nport=%2\r\ndatabase=%3\r\n")
                          .arg(target.left(slash), target.mid(slash + 1, colon - slash - 1), target.mid(colon + 1));
        const QStringList params = m_db.connectionParams();
        ini += QStringLiteral("[CONN_01_PARAMS]\r\nCountParam=%1\r\n").arg(params.size());
        for (qsizetype i = 0; i < params.size(); ++i) ini += QStringLiteral("%1=%2\r\n").arg(i).arg(params[i]);
        QFile file(m_conf.filePath(QStringLiteral("database.ini")));
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("database.ini cannot be written");
        file.write(ini.toLatin1());
        file.close();

        m_conn = std::make_unique<TZTK_ConnFIBPlus>(QStringLiteral("CONN_01"), m_conf.path(), QStringLiteral("RQ57"),
                                                    QStringLiteral("Quadrivo"));
        m_conn->setCreateIDLargeint(true);
        if (!m_conn->connect()) throw std::runtime_error("the connection did not attach");
        const auto semLog = [](const QString&) {};
        const auto prefixo = [] { return QStringLiteral("100000000000000"); };
        m_helper = std::make_unique<TDBFuncoesFIB>(semLog, prefixo);
        m_helper->setDatabase(m_conn->FBConn());
        m_ctx = std::make_unique<TSchemaContext>(TSchemaContext{*m_helper, *m_conn, semLog, prefixo,
                                                                [] { return QStringLiteral("Senha-de-bancada-1"); },
                                                                [] { return QStringLiteral("i000000000000000000000001"); }});
    }

    ~Programa()
    {
        m_helper->setDatabase(nullptr);
        m_conn.reset();
    }

    TSchemaContext& ctx() { return *m_ctx; }

    qint64 proximaTransacao() { return ler(QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")); }
    qint64 paginasEscritas() { return ler(QStringLiteral("select MON$PAGE_WRITES from MON$IO_STATS where MON$STAT_GROUP = 0")); }

private:
    qint64 ler(const QString& sql)
    {
        qv::fb::Transaction transaction(m_db.database());
        qv::fb::Statement statement(transaction, sql);
        statement.execute();
        return statement.field(0).asInt64();
    }


    qv::test::TempDatabase m_db;
    QTemporaryDir m_conf;
    std::unique_ptr<TZTK_ConnFIBPlus> m_conn;
    std::unique_ptr<TDBFuncoesFIB> m_helper;
    std::unique_ptr<TSchemaContext> m_ctx;
};

void registrar(benchmark::State& state, qint64 transacoes, qint64 paginas)
{
    const double iteracoes = static_cast<double>(state.iterations());
    state.counters["transactions"] = static_cast<double>(transacoes) / iteracoes;
    state.counters["page_writes"] = static_cast<double>(paginas) / iteracoes;
    state.counters["per_transaction"] = benchmark::Counter(static_cast<double>(transacoes),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void startOnEmptyDatabase(benchmark::State& state)
{
    qint64 transacoes = 0;
    qint64 paginas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto programa = std::make_unique<Programa>();
        const qint64 paginasAntes = programa->paginasEscritas();
        const qint64 antes = programa->proximaTransacao();
        state.ResumeTiming();
        construirBanco(programa->ctx());
        state.PauseTiming();
        transacoes += programa->proximaTransacao() - antes - 1;
        paginas += programa->paginasEscritas() - paginasAntes;
        programa.reset();
        state.ResumeTiming();
    }
    registrar(state, transacoes, paginas);
}

void startOnCurrentDatabase(benchmark::State& state)
{
    Programa programa;
    construirBanco(programa.ctx());
    qint64 transacoes = 0;
    qint64 paginas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 paginasAntes = programa.paginasEscritas();
        const qint64 antes = programa.proximaTransacao();
        state.ResumeTiming();
        construirBanco(programa.ctx());
        state.PauseTiming();
        transacoes += programa.proximaTransacao() - antes - 1;
        paginas += programa.paginasEscritas() - paginasAntes;
        state.ResumeTiming();
    }
    registrar(state, transacoes, paginas);
}

}  // namespace

BENCHMARK(startOnEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(startOnCurrentDatabase)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

BENCHMARK_MAIN();
