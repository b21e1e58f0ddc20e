// Index selectivity recomputed for a table that grew after its index was made.

#include "core/un_estatisticas_indices.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using qv::test::execCommitted;

// A table indexed while empty, then given 1,000 distinct keys: its index still says 0.
class IndiceDesatualizado : public ::testing::Test {
protected:
    // The indexes are made before the rows on purpose: Firebird computes a selectivity when it
    // builds an index and leaves it alone on later inserts, so indexing the filled table would
    // leave nothing to recompute.
    void SetUp() override
    {
        execCommitted(m_db.database(), QStringLiteral("create table T_CRESCE (ID bigint, GRUPO integer)"));
        execCommitted(m_db.database(), QStringLiteral("create index IDX_T_CRESCE_ID on T_CRESCE (ID)"));
        // Lower case, a space and an accent: this name works only inside double quotes, so a pass
        // that builds its statement from the bare name fails here.
        execCommitted(m_db.database(), QStringLiteral("create index \"idx minúsculo\" on T_CRESCE (GRUPO)"));
        // i runs from 0 to 999, which gives ID 1,000 distinct keys and GRUPO just the four values
        // 0 to 3: selectivities of 1/1000 and 1/4.
        execCommitted(m_db.database(),
                      QStringLiteral("execute block as declare i integer = 0; begin while (i < 1000) do begin "
                                     "insert into T_CRESCE values (:i, mod(:i, 4)); i = i + 1; end end"));
    }

    // Reads in a new transaction on each call, so it sees what the pass has committed. Answers -1,
    // which is no selectivity, when no index has that name, so a misspelt name can't pass for a
    // stale 0.
    double seletividade(const QString& indice)
    {
        qv::fb::Transaction t(m_db.database());
        const auto r = qv::fb::firstRow(t, QStringLiteral("select RDB$STATISTICS from RDB$INDICES where RDB$INDEX_NAME = :N"),
                                        {{QStringLiteral("N"), indice}});
        t.commit();
        return r ? (*r)[0].asDouble() : -1;
    }

    qv::test::TempDatabase m_db;
};

TEST_F(IndiceDesatualizado, EveryIndexGetsTheSelectivityOfItsRowsQuotedNamesIncluded)
{
    ASSERT_EQ(seletividade(QStringLiteral("IDX_T_CRESCE_ID")), 0.0);
    const std::atomic<bool> continuar{false};
    EXPECT_EQ(recalcularEstatisticasIndices(m_db.database(), continuar), 2);
    EXPECT_NEAR(seletividade(QStringLiteral("IDX_T_CRESCE_ID")), 1.0 / 1000, 1e-6);
    EXPECT_NEAR(seletividade(QStringLiteral("idx minúsculo")), 1.0 / 4, 1e-6);
}

TEST_F(IndiceDesatualizado, AStopAskedBeforehandRecomputesNothing)
{
    const std::atomic<bool> parar{true};
    EXPECT_EQ(recalcularEstatisticasIndices(m_db.database(), parar), 0);
    EXPECT_EQ(seletividade(QStringLiteral("IDX_T_CRESCE_ID")), 0.0);
}

// The pass runs on an attachment of its own and says so in the log; the program's own
// attachment stays free meanwhile.
TEST_F(IndiceDesatualizado, PassOffTheCallersThreadLogsWhatItDid)
{
    std::mutex trava;
    // The callback may run on the pass's thread, so the lock guards this list; both are declared
    // outside the block to outlive the object that calls back.
    QStringList log;
    {
        TRecalculoEstatisticas recalculo([&](const QString& texto) {
            const std::lock_guard<std::mutex> g(trava);
            log << texto;
        });
        ASSERT_TRUE(recalculo.iniciar(m_db.database()));
        recalculo.aguardar();
        EXPECT_FALSE(recalculo.emAndamento());
    }
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().startsWith(QStringLiteral("Estatísticas de 2 índices recalculadas em "))) << log.front().toStdString();
    EXPECT_NEAR(seletividade(QStringLiteral("IDX_T_CRESCE_ID")), 1.0 / 1000, 1e-6);
}

TEST(RecalculoEstatisticas, AServerOutOfReachIsLoggedNotThrown)
{
    QStringList log;
    {
        TRecalculoEstatisticas recalculo([&](const QString& texto) { log << texto; });
        qv::fb::Database ausente;
        ausente.setDatabaseName(QStringLiteral("127.0.0.1/1:/nao/existe.fdb"));
        ausente.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=x"), QStringLiteral("connect_timeout=2")});
        // Starting succeeds even here, since the failure to attach comes up later, in the pass.
        // Nothing waits explicitly: leaving the block must see the pass through, because the log
        // is read right after it.
        ASSERT_TRUE(recalculo.iniciar(ausente));
    }
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().startsWith(QStringLiteral("Estatísticas dos índices não recalculadas: ")));
}

}  // namespace
