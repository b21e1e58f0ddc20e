// Transactions on one attachment and across attachments: visibility, scope, conflicts.

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/corte_commit.h"
#include "tests/support/proxy_tcp.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using qv::fb::Database;
using qv::fb::Error;
using qv::fb::Statement;
using qv::fb::Transaction;
using qv::fb::TransactionOptions;

class Transactions : public ::testing::Test {
protected:
    void SetUp() override
    {
        Transaction tr(db());
        Statement(tr, QStringLiteral("create table T (ID integer not null primary key, N integer)")).execute();
        tr.commit();
    }

    Database& db() { return tmp.database(); }

    static qint64 count(Transaction& tr)
    {
        Statement st(tr, QStringLiteral("select count(*) from T"));
        st.execute();
        return st.field(0).asInt64();
    }

    static void insert(Transaction& tr, int id)
    {
        Statement st(tr, QStringLiteral("insert into T (ID, N) values (:ID, 0)"));
        st.setParam(QStringLiteral("ID"), id);
        st.execute();
    }

    qv::test::TempDatabase tmp;
};

TEST_F(Transactions, OthersSeeWorkOnlyAfterCommit)
{
    Transaction writer(db());
    Transaction reader(db());
    insert(writer, 1);
    EXPECT_EQ(1, count(writer));
    EXPECT_EQ(0, count(reader));
    writer.commitRetaining();
    EXPECT_TRUE(writer.isActive());
    EXPECT_EQ(1, count(reader));
    insert(writer, 2);
    writer.commit();
    EXPECT_FALSE(writer.isActive());
    EXPECT_EQ(2, count(reader));
}

TEST_F(Transactions, SnapshotKeepsItsViewUntilItEnds)
{
    Transaction snapshot(db(), TransactionOptions::snapshot());
    EXPECT_EQ(0, count(snapshot));
    {
        Transaction writer(db());
        insert(writer, 1);
        writer.commit();
    }
    EXPECT_EQ(0, count(snapshot));
    snapshot.commit();
    EXPECT_EQ(1, count(snapshot));  // a new context after restart
}

TEST_F(Transactions, ScopeAndExplicitRollbackLeaveNothing)
{
    {
        Transaction tr(db());
        insert(tr, 1);
    }
    Transaction tr(db());
    insert(tr, 2);
    tr.rollbackRetaining();
    insert(tr, 3);
    tr.rollback();
    Transaction check(db());
    EXPECT_EQ(0, count(check));
}

TEST_F(Transactions, StatementOutlivingItsTransactionFailsCleanly)
{
    auto tr = std::make_unique<Transaction>(db());
    Statement st(*tr, QStringLiteral("select count(*) from T"));
    st.execute();
    tr.reset();
    EXPECT_THROW(st.execute(), Error);
}

TEST_F(Transactions, EndingAnInactiveTransactionThrows)
{
    Transaction tr(db());
    EXPECT_FALSE(tr.isActive());
    EXPECT_THROW(tr.commit(), Error);
    EXPECT_THROW(tr.rollbackRetaining(), Error);
}

TEST_F(Transactions, UpdateOfALockedRowIsALockConflict)
{
    {
        Transaction tr(db());
        insert(tr, 1);
        tr.commit();
    }
    const auto other = tmp.attachAnother();
    Transaction first(db());
    Statement(first, QStringLiteral("update T set N = 1 where ID = 1")).execute();

    struct Case {
        const char* name;
        TransactionOptions options;
    } cases[] = {
        {"nowait", TransactionOptions::readCommitted()},
        {"wait with lock timeout", TransactionOptions::readCommittedWait(1)},
        {"snapshot", TransactionOptions::snapshot()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction second(*other, c.options);
        Statement update(second, QStringLiteral("update T set N = 2 where ID = 1"));
        try {
            update.execute();
            ADD_FAILURE() << "no conflict";
        } catch (const Error& e) {
            EXPECT_TRUE(e.isLockConflict()) << e.text().toStdString();
            EXPECT_FALSE(e.isUniqueViolation());
            EXPECT_FALSE(e.isConnectionLost());
        }
    }
}

TEST_F(Transactions, SettledReadWaitsForTheWriterToEndAndGivesUpAtItsTimeout)
{
    const auto other = tmp.attachAnother();
    {
        Transaction writer(db());
        insert(writer, 1);
        Transaction plain(*other);
        EXPECT_EQ(count(plain), 0);  // the last committed version, at once
        std::thread ends([&writer] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            writer.commit();
        });
        Transaction settled(*other, TransactionOptions::readCommittedSettled(10));
        EXPECT_EQ(count(settled), 1);
        ends.join();
    }
    Transaction writer(db());
    insert(writer, 2);
    Transaction settled(*other, TransactionOptions::readCommittedSettled(1));
    try {
        count(settled);
        ADD_FAILURE() << "read a row whose writer had not ended";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.text().toStdString();
    }
}

// Through a proxy the test cuts: a commit whose link breaks under it may have been committed,
// and says so by its type; it still reads as a lost connection. Other calls are plain losses.
TEST_F(Transactions, CommitWhoseLinkBreaksHasAnUnknownOutcome)
{
    qv::test::ProxyTcp proxy;
    const auto pelaProxy = [&] {
        auto d = std::make_unique<Database>();
        QString alvo = tmp.connectionString();
        alvo.replace(QStringLiteral("/3050:"), QStringLiteral("/%1:").arg(proxy.porta()));
        d->setDatabaseName(alvo);
        d->setParams(tmp.connectionParams());
        d->attach();
        return d;
    };
    using Momento = qv::test::CorteNoCommit::Momento;
    struct Case {
        const char* name;
        Momento momento;
        qint64 rows;
    } cases[] = {
        {"cut after the request reached the server", Momento::DepoisDoCommit, 1},
        {"cut while the server holds the request, which it then refuses", Momento::AntesDoCommit, 0},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const qv::test::CorteNoCommit corte(tmp.connectionString(), proxy, QStringLiteral("T"), c.momento);
            const auto programa = pelaProxy();
            Transaction tr(*programa);
            insert(tr, ++id);
            try {
                tr.commit();
                ADD_FAILURE() << "the cut went unnoticed";
            } catch (const qv::fb::CommitOutcomeUnknown& e) {
                EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
            }
            EXPECT_TRUE(corte.cortou());
        }
        Transaction settled(db(), TransactionOptions::readCommittedSettled(10));
        Statement st(settled, QStringLiteral("select count(*) from T where ID = :ID"));
        st.setParam(QStringLiteral("ID"), id);
        st.execute();
        EXPECT_EQ(st.field(0).asInt64(), c.rows);
    }

    const auto programa = pelaProxy();
    Transaction tr(*programa);
    insert(tr, 100);
    proxy.cortar();
    try {
        insert(tr, 101);
        ADD_FAILURE() << "the cut went unnoticed";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
        EXPECT_EQ(dynamic_cast<const qv::fb::CommitOutcomeUnknown*>(&e), nullptr);
    }
}

TEST_F(Transactions, DetachRollsBackWhatIsStillOpen)
{
    Transaction kept(db());
    insert(kept, 10);
    db().commitRetainingAll();
    Transaction tr(db());
    insert(tr, 1);
    db().detach();
    EXPECT_FALSE(kept.isActive());
    EXPECT_FALSE(tr.isActive());
    db().attach();
    Transaction check(db());
    EXPECT_EQ(1, count(check)) << "only the row committed before detaching";
    insert(tr, 2);  // the same object works on the new attachment
    tr.commit();
    EXPECT_EQ(2, count(check));
}

TEST_F(Transactions, ThreadsWorkOnAttachmentsOfTheirOwn)
{
    constexpr int threads = 4;
    constexpr int rowsEach = 50;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            try {
                const auto own = tmp.attachAnother();
                Transaction tr(*own, TransactionOptions::readCommittedWait(10));
                Statement st(tr, QStringLiteral("insert into T (ID, N) values (:ID, :N)"));
                for (int i = 0; i < rowsEach; ++i) {
                    st.setParam(QStringLiteral("ID"), t * 1000 + i);
                    st.setParam(QStringLiteral("N"), t);
                    st.execute();
                }
                tr.commit();
            } catch (const Error&) {
                ++failures;
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(0, failures.load());
    Transaction check(db());
    EXPECT_EQ(threads * rowsEach, count(check));
}

}  // namespace
