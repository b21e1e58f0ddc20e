// Overhead of the database layer over the bare client object API on the same database:
// 20,000 inserts in one transaction and 20,000 single-row selects by key, each way.
// The two ways run in alternating batches so that a change of load on the machine falls
// on both alike.

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int rowCount = 20000;
constexpr int batch = 500;

QString name(int i)
{
    return QStringLiteral("Veículo %1").arg(i);
}

// One way of doing the work: set up (prepare), one row, finish (commit).
class Workload {
public:
    virtual ~Workload() = default;
    virtual void step(int i) = 0;
    virtual void finish() = 0;
    qint64 checksum = 0;
};

// ------------------------------------------------------------------------ our layer

class LayerInserts : public Workload {
public:
    LayerInserts(qv::fb::Database& db, const char* table)
        : m_tr(db), m_ins(m_tr, QStringLiteral("insert into %1 (ID, NM, VL) values (:ID, :NM, :VL)").arg(QLatin1String(table)))
    {
        m_ins.prepare();
    }
    void step(int i) override
    {
        m_ins.setParam(QStringLiteral("ID"), i);
        m_ins.setParam(QStringLiteral("NM"), name(i));
        m_ins.setParam(QStringLiteral("VL"), qv::Currency::fromCents(i));
        m_ins.run();
    }
    void finish() override { m_tr.commit(); }

private:
    qv::fb::Transaction m_tr;
    qv::fb::Statement m_ins;
};

class LayerSelects : public Workload {
public:
    LayerSelects(qv::fb::Database& db, const char* table)
        : m_tr(db), m_sel(m_tr, QStringLiteral("select ID, NM, VL from %1 where ID = :ID").arg(QLatin1String(table)))
    {
        m_sel.prepare();
    }
    void step(int i) override
    {
        m_sel.setParam(QStringLiteral("ID"), i);
        m_sel.execute();
        checksum += m_sel.field(0).asInt64() + m_sel.field(1).asString().size() + m_sel.field(2).asCurrency().raw();
        m_sel.close();
    }
    void finish() override { m_tr.commit(); }

private:
    qv::fb::Transaction m_tr;
    qv::fb::Statement m_sel;
};

// ------------------------------------------------------------------------ bare API

using namespace Firebird;

struct BareAttachment {
    IMaster* master = fb_get_master_interface();
    IStatus* status = master->getStatus();
    ThrowStatusWrapper st{status};
    IAttachment* att = nullptr;

    explicit BareAttachment(const qv::test::TempDatabase& tmp)
    {
        IUtil* util = master->getUtilInterface();
        IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, tmp.credentials().user.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_password, tmp.credentials().password.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        IProvider* prov = master->getDispatcher();
        att = prov->attachDatabase(&st, tmp.connectionString().toUtf8().constData(), dpb->getBufferLength(&st),
                                   dpb->getBuffer(&st));
        prov->release();
        dpb->dispose();
    }
    ~BareAttachment()
    {
        att->detach(&st);
        status->dispose();
    }
    ITransaction* begin()
    {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_nowait};
        return att->startTransaction(&st, sizeof tpb, tpb);
    }
};

class BareInserts : public Workload {
public:
    BareInserts(BareAttachment& a, const char* table) : m_a(a), m_tra(a.begin())
    {
        const std::string sql = std::string("insert into ") + table + " (ID, NM, VL) values (?, ?, ?)";
        m_stmt = a.att->prepare(&a.st, m_tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        m_meta = m_stmt->getInputMetadata(&a.st);
        m_buf.resize((m_meta->getMessageLength(&a.st) + 7) / 8);
        for (unsigned f = 0; f < 3; ++f)
            *reinterpret_cast<short*>(data() + m_meta->getNullOffset(&a.st, f)) = 0;
        m_id = m_meta->getOffset(&a.st, 0);
        m_nm = m_meta->getOffset(&a.st, 1);
        m_vl = m_meta->getOffset(&a.st, 2);
    }
    void step(int i) override
    {
        *reinterpret_cast<ISC_LONG*>(data() + m_id) = i;
        const QByteArray text = name(i).toUtf8();
        *reinterpret_cast<unsigned short*>(data() + m_nm) = static_cast<unsigned short>(text.size());
        std::memcpy(data() + m_nm + 2, text.constData(), size_t(text.size()));
        *reinterpret_cast<ISC_INT64*>(data() + m_vl) = i;  // NUMERIC(12,2) in cents
        m_stmt->execute(&m_a.st, m_tra, m_meta, data(), nullptr, nullptr);
    }
    void finish() override
    {
        m_meta->release();
        m_stmt->free(&m_a.st);
        m_tra->commit(&m_a.st);
    }

private:
    unsigned char* data() { return reinterpret_cast<unsigned char*>(m_buf.data()); }
    BareAttachment& m_a;
    ITransaction* m_tra;
    IStatement* m_stmt = nullptr;
    IMessageMetadata* m_meta = nullptr;
    std::vector<std::int64_t> m_buf;
    unsigned m_id = 0, m_nm = 0, m_vl = 0;
};

class BareSelects : public Workload {
public:
    BareSelects(BareAttachment& a, const char* table) : m_a(a), m_tra(a.begin())
    {
        const std::string sql = std::string("select ID, NM, VL from ") + table + " where ID = ?";
        m_stmt = a.att->prepare(&a.st, m_tra, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        m_in = m_stmt->getInputMetadata(&a.st);
        m_out = m_stmt->getOutputMetadata(&a.st);
        m_inBuf.resize((m_in->getMessageLength(&a.st) + 7) / 8);
        m_outBuf.resize((m_out->getMessageLength(&a.st) + 7) / 8);
        *reinterpret_cast<short*>(in() + m_in->getNullOffset(&a.st, 0)) = 0;
        m_key = m_in->getOffset(&a.st, 0);
        m_id = m_out->getOffset(&a.st, 0);
        m_nm = m_out->getOffset(&a.st, 1);
        m_vl = m_out->getOffset(&a.st, 2);
    }
    void step(int i) override
    {
        *reinterpret_cast<ISC_LONG*>(in() + m_key) = i;
        IResultSet* rs = m_stmt->openCursor(&m_a.st, m_tra, m_in, in(), m_out, 0);
        if (rs->fetchNext(&m_a.st, out()) == IStatus::RESULT_OK) {
            const auto len = *reinterpret_cast<unsigned short*>(out() + m_nm);
            checksum += *reinterpret_cast<ISC_LONG*>(out() + m_id)
                + QString::fromUtf8(reinterpret_cast<const char*>(out() + m_nm + 2), len).size()
                + *reinterpret_cast<ISC_INT64*>(out() + m_vl) * 100;
        }
        rs->close(&m_a.st);
    }
    void finish() override
    {
        m_in->release();
        m_out->release();
        m_stmt->free(&m_a.st);
        m_tra->commit(&m_a.st);
    }

private:
    unsigned char* in() { return reinterpret_cast<unsigned char*>(m_inBuf.data()); }
    unsigned char* out() { return reinterpret_cast<unsigned char*>(m_outBuf.data()); }
    BareAttachment& m_a;
    ITransaction* m_tra;
    IStatement* m_stmt = nullptr;
    IMessageMetadata *m_in = nullptr, *m_out = nullptr;
    std::vector<std::int64_t> m_inBuf, m_outBuf;
    unsigned m_key = 0, m_id = 0, m_nm = 0, m_vl = 0;
};

// ------------------------------------------------------------------------ driver

struct Times {
    double bare = 0;
    double layer = 0;
};

template <class Make>
double timed(Make&& make, std::unique_ptr<Workload>& out)
{
    const auto start = Clock::now();
    out = make();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double timedSteps(Workload& w, int from, int to)
{
    const auto start = Clock::now();
    for (int i = from; i < to; ++i)
        w.step(i);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double timedFinish(Workload& w)
{
    const auto start = Clock::now();
    w.finish();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs both ways batch by batch, set-up and finish included.
template <class MakeBare, class MakeLayer>
Times race(MakeBare&& makeBare, MakeLayer&& makeLayer, bool& sameData)
{
    Times t;
    std::unique_ptr<Workload> bare, layer;
    t.bare += timed(makeBare, bare);
    t.layer += timed(makeLayer, layer);
    for (int from = 1; from <= rowCount; from += batch) {
        const int to = std::min(from + batch, rowCount + 1);
        t.bare += timedSteps(*bare, from, to);
        t.layer += timedSteps(*layer, from, to);
    }
    t.bare += timedFinish(*bare);
    t.layer += timedFinish(*layer);
    sameData = bare->checksum == layer->checksum;
    return t;
}

void report(const char* what, Times t)
{
    std::printf("%-30s bare %7.3f s   layer %7.3f s   ratio %.3f (%+.1f%%)\n", what, t.bare, t.layer,
                t.layer / t.bare, (t.layer / t.bare - 1.0) * 100.0);
}

}  // namespace

int main()
{
    try {
        qv::test::TempDatabase tmp;
        qv::fb::Database& db = tmp.database();
        {
            qv::fb::Transaction tr(db);
            for (const char* t : {"B_BARE", "B_LAYER"})
                qv::fb::Statement(tr, QStringLiteral("create table %1 (ID integer not null primary key, "
                                                     "NM varchar(40), VL numeric(12,2))").arg(QLatin1String(t)))
                    .execute();
            tr.commit();
        }
        BareAttachment bare(tmp);
        bool same = true;
        const Times inserts = race([&] { return std::make_unique<BareInserts>(bare, "B_BARE"); },
                                   [&] { return std::make_unique<LayerInserts>(db, "B_LAYER"); }, same);
        const Times selects = race([&] { return std::make_unique<BareSelects>(bare, "B_BARE"); },
                                   [&] { return std::make_unique<LayerSelects>(db, "B_LAYER"); }, same);
        std::printf("%d rows each way\n", rowCount);
        report("inserts in one transaction", inserts);
        report("single-row selects by key", selects);
        if (!same) {
            std::fprintf(stderr, "the two ways read different data\n");
            return 1;
        }
        return 0;
    } catch (const FbException& e) {
        char text[1024];
        fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        std::fprintf(stderr, "%s\n", text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
