#include "platform/fb/database.h"

#include "platform/fb/dpb.h"
#include "platform/fb/fb_detail.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/watchdog.h"

namespace qv::fb {

using namespace Firebird;
using detail::Status;

Database::Database() : m_state(std::make_shared<detail::AttachmentState>())
{
    detail::watchCalls(m_state);
}

Database::~Database()
{
    detach();
}

void Database::setDatabaseName(const QString& name) { m_name = name; }
void Database::setParams(const QStringList& params) { m_params = params; }
void Database::setLibraryName(const QString& name) { m_libraryName = name; }
void Database::setSqlDialect(int dialect) { m_dialect = dialect; }

namespace {
enum class Open { Attach, Create };

void openDatabase(detail::AttachmentState& s, Open how, const QString& name, const QStringList& params,
                  const QString& library, int dialect, const QString& createCharset, int pageSize)
{
    IMaster* master = detail::masterFor(library);
    if (s.master != master) {
        if (s.provider)
            s.provider->release();
        s.master = master;
        s.util = master->getUtilInterface();
        s.provider = master->getDispatcher();
    }
    s.dialect = unsigned(dialect);
    {
        std::lock_guard lock(s.handleMutex);
        s.target = {name, params};
    }
    detail::guarded(s.util, [&] {
        Status st(s);
        IXpbBuilder* dpb = s.util->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
        detail::XpbOwner owner{dpb};
        QByteArray charset;
        detail::fillDpb(dpb, st.get(), params, charset);
        const QByteArray file = name.toUtf8();
        if (how == Open::Create) {
            dpb->insertInt(st.get(), isc_dpb_sql_dialect, dialect);
            if (!createCharset.isEmpty())
                dpb->insertString(st.get(), isc_dpb_set_db_charset, createCharset.toUtf8().constData());
            if (pageSize > 0)
                dpb->insertInt(st.get(), isc_dpb_page_size, pageSize);
            s.setAttachment(s.provider->createDatabase(st.get(), file.constData(), dpb->getBufferLength(st.get()),
                                                       dpb->getBuffer(st.get())));
        } else {
            s.setAttachment(s.provider->attachDatabase(st.get(), file.constData(), dpb->getBufferLength(st.get()),
                                                       dpb->getBuffer(st.get())));
        }
        ++s.generation;
        s.charsetName = charset;
        s.charsetId = detail::charsetIdByName(charset);
    });
}
}  // namespace

void Database::attach()
{
    detach();
    openDatabase(*m_state, Open::Attach, m_name, m_params, m_libraryName, m_dialect, {}, 0);
}

void Database::createDatabase(const QString& defaultCharset, int pageSize)
{
    detach();
    openDatabase(*m_state, Open::Create, m_name, m_params, m_libraryName, m_dialect, defaultCharset, pageSize);
}

void Database::detach()
{
    auto& s = *m_state;
    {
        std::lock_guard lock(s.registryMutex);
        for (detail::TransactionState* t : s.transactions)
            t->endQuietly();
    }
    if (!s.attachment)
        return;
    try {
        Status st(s);
        s.attachment->detach(st.get());
        s.setAttachment(nullptr);  // released by the successful detach
        ++s.generation;
    } catch (const FbException&) {
        s.releaseAttachment();
    }
}

void Database::commitRetainingAll()
{
    auto& s = *m_state;
    std::lock_guard lock(s.registryMutex);
    for (detail::TransactionState* t : s.transactions) {
        if (!t->isActive())
            continue;
        try {
            Status st(s);
            t->transaction->commitRetaining(st.get());
        } catch (const FbException&) {
        }
    }
}

bool Database::isAttached() const
{
    return m_state->attachment != nullptr;
}

bool Database::isConnected() const
{
    auto& s = *m_state;
    if (!s.attachment)
        return false;
    try {
        Status st(s);
        s.attachment->ping(st.get());
        return true;
    } catch (const FbException&) {
        return false;
    }
}

void Database::dropDatabase()
{
    auto& s = *m_state;
    if (!s.attachment)
        throw Error::notAttached();
    {
        std::lock_guard lock(s.registryMutex);
        for (detail::TransactionState* t : s.transactions)
            t->endQuietly();
    }
    detail::guarded(s.util, [&] {
        Status st(s);
        s.attachment->dropDatabase(st.get());
    });
    s.setAttachment(nullptr);
    ++s.generation;
}

QString Database::connectionCharset() const
{
    return QString::fromLatin1(m_state->charsetName);
}

QDateTime serverTimestamp(Transaction& transaction)
{
    Statement st(transaction, QStringLiteral("select first 1 current_timestamp as dh from RDB$DATABASE"));
    st.execute();
    return st.field(0).asDateTime();
}

QDateTime Database::serverTimestamp()
{
    Transaction tr(*this, TransactionOptions{TransactionOptions::Isolation::ReadCommitted, false, 0, true});
    const QDateTime now = fb::serverTimestamp(tr);
    tr.commit();
    return now;
}

}  // namespace qv::fb
