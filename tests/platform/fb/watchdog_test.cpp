// A server that stops answering without closing the link: the stuck call fails as a lost
// connection within the watchdog's limits, a slow call on a server that answers is not cut,
// and an attach to the silent server gives up after its connect timeout.

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/proxy_tcp.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using qv::fb::Database;
using qv::fb::Error;
using qv::fb::Statement;
using qv::fb::Transaction;
using qv::fb::TransactionOptions;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// Room for a loaded machine around each limit.
constexpr seconds kFolga{3};

class ServidorMudo : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::test::execCommitted(tmp.database(), QStringLiteral("create table T (ID integer not null primary key)"));
        qv::test::execCommitted(tmp.database(), QStringLiteral("insert into T (ID) values (1)"));
    }

    QString pelaProxy() const { return proxy.alvo(tmp.connectionString()); }

    std::unique_ptr<Database> anexar(const QStringList& extras = {})
    {
        auto d = std::make_unique<Database>();
        d->setDatabaseName(pelaProxy());
        d->setParams(tmp.connectionParams() + extras);
        d->attach();
        return d;
    }

    static qint64 contar(Database& db)
    {
        Transaction tr(db);
        Statement st(tr, QStringLiteral("select count(*) from T"));
        st.execute();
        const qint64 n = st.field(0).asInt64();
        tr.commit();
        return n;
    }

    qv::test::TempDatabase tmp;
    qv::test::ProxyTcp proxy;
};

TEST_F(ServidorMudo, ChamadaPresaFalhaComoConexaoPerdidaDentroDosLimites)
{
    struct Caso {
        const char* nome;
        std::function<void(Transaction&)> chamada;
        bool resultadoIncerto;  // a commit's answer lost: it may have been carried out
    } casos[] = {
        {"a select", [](Transaction& tr) { Statement(tr, QStringLiteral("select count(*) from T")).execute(); }, false},
        {"a commit", [](Transaction& tr) { tr.commit(); }, true},
    };
    int id = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto db = anexar();
        Transaction tr(*db);
        Statement inserir(tr, QStringLiteral("insert into T (ID) values (:ID)"));
        inserir.setParam(QStringLiteral("ID"), ++id);
        inserir.execute();
        const qint64 antes = contar(tmp.database());
        proxy.silenciar();
        const Clock::time_point inicio = Clock::now();
        try {
            c.chamada(tr);
            ADD_FAILURE() << "the call returned from a silent server";
        } catch (const qv::fb::CommitOutcomeUnknown& e) {
            EXPECT_TRUE(c.resultadoIncerto) << e.text().toStdString();
            EXPECT_TRUE(e.isConnectionLost());
        } catch (const Error& e) {
            EXPECT_FALSE(c.resultadoIncerto) << e.text().toStdString();
            EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
        }
        const auto esperou = Clock::now() - inicio;
        EXPECT_GE(esperou, qv::fb::kCallWaitLimit);
        EXPECT_LE(esperou, qv::fb::kCallWaitLimit + qv::fb::kServerAnswerLimit + kFolga);
        EXPECT_FALSE(db->isConnected());

        // Once the server answers again the same Database attaches and works. The commit the
        // proxy held reaches the server when it resumes, as one in flight does: its row may be
        // there; the select's transaction was rolled back with the attachment.
        proxy.retomar();
        db->attach();
        const qint64 depois = contar(*db);
        if (c.resultadoIncerto)
            EXPECT_TRUE(depois == antes || depois == antes + 1) << depois;
        else
            EXPECT_EQ(antes, depois);
    }
}

TEST_F(ServidorMudo, ChamadaLentaDeServidorQueRespondeNaoECortada)
{
    // A lock wait longer than both limits together: the server is only slow.
    const int espera = int((qv::fb::kCallWaitLimit + qv::fb::kServerAnswerLimit + seconds(2)).count());
    Transaction dono(tmp.database());
    Statement(dono, QStringLiteral("update T set ID = ID where ID = 1")).execute();

    const auto db = anexar();
    Transaction tr(*db, TransactionOptions::readCommittedWait(espera));
    const Clock::time_point inicio = Clock::now();
    try {
        Statement(tr, QStringLiteral("update T set ID = ID where ID = 1")).execute();
        ADD_FAILURE() << "the row was not locked";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.text().toStdString();
        EXPECT_FALSE(e.isConnectionLost()) << e.text().toStdString();
    }
    // The server's lock timer may end its wait a little early.
    EXPECT_GE(Clock::now() - inicio, seconds(espera - 1));
    tr.rollback();
    dono.rollback();
    EXPECT_EQ(1, contar(*db));
}

TEST_F(ServidorMudo, AnexarAServidorMudoDesisteNoTempoDeConexao)
{
    struct Caso {
        const char* nome;
        QStringList extras;
        seconds limite;
    } casos[] = {
        {"the layer's default", {}, qv::fb::kConnectTimeout},
        {"the settings' own", {QStringLiteral("connect_timeout=2")}, seconds(2)},
    };
    proxy.silenciar();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Database db;
        const Clock::time_point inicio = Clock::now();
        try {
            db.setDatabaseName(pelaProxy());
            db.setParams(tmp.connectionParams() + c.extras);
            db.attach();
            ADD_FAILURE() << "attached to a silent server";
        } catch (const Error&) {
        }
        const auto esperou = Clock::now() - inicio;
        EXPECT_GE(esperou, c.limite - seconds(1));
        EXPECT_LE(esperou, c.limite + kFolga);
        EXPECT_FALSE(db.isAttached());
    }
}

}  // namespace
