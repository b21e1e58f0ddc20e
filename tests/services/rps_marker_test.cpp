#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/rps_batch_marker_fib.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_model.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using qv::RpsBatchError;
using qv::RpsMovementKey;

struct Movement {
    const char* handle;
    qv::fb::Value rps;
    qv::fb::Value serie;
    qv::fb::Value lote;
};
const qv::fb::Value kNull;
const Movement kMovements[] = {
    {"M01", 15, "A1", kNull}, {"M02", 16, "A1", kNull}, {"M03", 16, "B2", kNull},
    {"M04", 17, "A1", kNull}, {"M05", 20, kNull, kNull}, {"M06", 21, "", kNull},
    {"M07", 22, "  ", kNull}, {"M08", 9, "A1", 3},       {"M09", kNull, kNull, kNull},
};

class RpsMarkerTest : public ::testing::Test {
protected:
    RpsMarkerTest() : helper([this](const QString& line) { log.append(line); }, [] { return QString(); })
    {
        helper.setDatabase(std::shared_ptr<qv::fb::Database>(db.attachAnother()));
    }

    void exec(const QString& sql, const std::vector<std::pair<QString, qv::fb::Value>>& params = {})
    {
        qv::test::execCommitted(db.database(), sql, params);
    }

    // The movements on the whole schema; without the batch column, as a database from
    // before the step that added it.
    void createMovements(bool withBatch = true)
    {
        if (!withBatch) {
            exec(QStringLiteral("drop index IDX_VORAN_MOVTO_LOTERPS"));
            exec(QStringLiteral("alter table VORAN_MOVTO drop NU_LOTERPS"));
        }
        for (const Movement& m : kMovements) {
            std::vector<std::pair<QString, qv::fb::Value>> params = {{"H", m.handle}, {"R", m.rps}, {"S", m.serie}};
            if (withBatch) params.push_back({"L", m.lote});
            exec(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FK_EMPRESA,"
                                " FL_STATUS, NU_RPS, NU_SERIERPS%1) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), 'ABC1234',"
                                " current_timestamp, 'i000000000000000000000001', 'i000000000000000000000001', 0, :R, :S%2)")
                     .arg(withBatch ? QStringLiteral(", NU_LOTERPS") : QString(),
                          withBatch ? QStringLiteral(", :L") : QString()),
                 params);
        }
    }

    // "handle:batch" of every movement, in key order.
    QStringList marks()
    {
        qv::fb::Transaction transaction(db.database());
        qv::fb::Statement statement(
            transaction, QStringLiteral("select trim(HANDLE25) || ':' || coalesce(NU_LOTERPS, '-') from VORAN_MOVTO"
                                        " order by HANDLE25"));
        statement.open();
        QStringList rows;
        while (statement.fetch()) rows.append(statement.field(0).asString());
        return rows;
    }

    qv::test::BancoComSchema db;
    QStringList log;
    TDBFuncoesFIB helper;
    qv::TRpsBatchMarkerFIB marker{helper};
};

TEST_F(RpsMarkerTest, MarksEveryMovementOfTheBatchAndNoOther)
{
    createMovements();
    struct Case {
        const char* name;
        QString batch;
        std::vector<RpsMovementKey> receipts;
        QStringList after;
    };
    const Case cases[] = {
        {"number and series pick one movement among those of the same number",
         "8",
         {{"15", "A1"}, {"16", "A1"}},
         {"M01:8", "M02:8", "M03:-", "M04:-", "M05:-", "M06:-", "M07:-", "M08:3", "M09:-"}},
        {"empty series matches a null or blank one",
         "9",
         {{"20", ""}, {"21", ""}, {"22", ""}},
         {"M01:8", "M02:8", "M03:-", "M04:-", "M05:9", "M06:9", "M07:9", "M08:3", "M09:-"}},
        {"a later batch takes over a receipt sent again, other marks stay",
         "10",
         {{"9", "A1"}, {"16", "B2"}},
         {"M01:8", "M02:8", "M03:10", "M04:-", "M05:9", "M06:9", "M07:9", "M08:10", "M09:-"}},
        {"no receipt marks nothing", "11", {}, {"M01:8", "M02:8", "M03:10", "M04:-", "M05:9", "M06:9", "M07:9", "M08:10", "M09:-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marker.markBatch(c.batch, c.receipts);
        EXPECT_EQ(marks(), c.after);
    }
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

// A failure anywhere in the batch, even after other receipts were marked, leaves the table
// as it was: the caller removes the file, and the receipts go out again with the next batch.
TEST_F(RpsMarkerTest, FailureLeavesNoMarkAtAll)
{
    createMovements();
    const QStringList before = marks();
    struct Case {
        const char* name;
        QString batch;
        std::vector<RpsMovementKey> receipts;
        QString message;  // empty: the server's text, not checked
    };
    const Case cases[] = {
        {"receipt without movement after marked ones", "8", {{"15", "A1"}, {"16", "A1"}, {"99", "A1"}},
         "nenhum movimento com o RPS 99 da série \"A1\""},
        {"series of another movement", "8", {{"15", "A1"}, {"17", "B2"}}, "nenhum movimento com o RPS 17 da série \"B2\""},
        {"empty series does not match a series", "8", {{"20", ""}, {"15", ""}}, "nenhum movimento com o RPS 15 sem série"},
        {"receipt number is no number", "8", {{"15", "A1"}, {"1S", "A1"}}, "número de RPS inválido: \"1S\""},
        {"empty receipt number", "8", {{"15", "A1"}, {"", ""}}, "número de RPS inválido: \"\""},
        {"batch number is no number", "8a", {{"15", "A1"}}, "número de lote inválido: \"8a\""},
        {"series longer than the column", "8", {{"15", "A1"}, {"16", "A1234567890"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            marker.markBatch(c.batch, c.receipts);
            ADD_FAILURE() << "no error";
        } catch (const RpsBatchError& e) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
        EXPECT_EQ(marks(), before);
    }
    // The same attachment still marks a good batch afterwards: nothing was left open.
    marker.markBatch("8", {{"15", "A1"}});
    EXPECT_EQ(marks().first(), QStringLiteral("M01:8"));
}

TEST_F(RpsMarkerTest, DatabaseErrorsComeAsBatchErrors)
{
    createMovements(false);
    EXPECT_THROW(marker.markBatch("8", {{"15", "A1"}}), RpsBatchError);

    TDBFuncoesFIB unbound([](const QString&) {}, [] { return QString(); });
    EXPECT_THROW(qv::TRpsBatchMarkerFIB(unbound).markBatch("8", {{"15", "A1"}}), RpsBatchError);
}

// A terminal that holds a movement for a moment delays the batch instead of failing it.
TEST_F(RpsMarkerTest, WaitsForAMovementHeldByAnotherTransaction)
{
    createMovements();
    auto holder = std::make_unique<qv::fb::Transaction>(db.database());
    qv::fb::Statement(*holder, QStringLiteral("update VORAN_MOVTO set NU_RPS = NU_RPS where HANDLE25 = 'M02'")).execute();
    const std::jthread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        holder->rollback();
    });
    marker.markBatch("8", {{"15", "A1"}, {"16", "A1"}});
    EXPECT_EQ(marks().mid(0, 2), QStringList({"M01:8", "M02:8"}));
}

}  // namespace
