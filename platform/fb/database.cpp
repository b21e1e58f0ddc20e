#include "platform/fb/database.h"

#include "platform/fb/fb_detail.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <map>

namespace qv::fb {

using namespace Firebird;
using detail::Status;

namespace {

enum class ParamKind { Text, Int, Flag };

struct DpbName {
    unsigned char tag;
    ParamKind kind;
};

// The connection parameters the system writes in its settings; names as the client's
// parameter-block constants without their "isc_dpb_" prefix.
const std::map<QString, DpbName>& dpbNames()
{
    static const std::map<QString, DpbName> names = {
        {QStringLiteral("user_name"), {isc_dpb_user_name, ParamKind::Text}},
        {QStringLiteral("password"), {isc_dpb_password, ParamKind::Text}},
        {QStringLiteral("lc_ctype"), {isc_dpb_lc_ctype, ParamKind::Text}},
        {QStringLiteral("sql_role_name"), {isc_dpb_sql_role_name, ParamKind::Text}},
        {QStringLiteral("sql_dialect"), {isc_dpb_sql_dialect, ParamKind::Int}},
        {QStringLiteral("page_size"), {isc_dpb_page_size, ParamKind::Int}},
        {QStringLiteral("num_buffers"), {isc_dpb_num_buffers, ParamKind::Int}},
        {QStringLiteral("connect_timeout"), {isc_dpb_connect_timeout, ParamKind::Int}},
        {QStringLiteral("force_write"), {isc_dpb_force_write, ParamKind::Int}},
        {QStringLiteral("set_db_charset"), {isc_dpb_set_db_charset, ParamKind::Text}},
        {QStringLiteral("process_name"), {isc_dpb_process_name, ParamKind::Text}},
        {QStringLiteral("auth_plugin_list"), {isc_dpb_auth_plugin_list, ParamKind::Text}},
        {QStringLiteral("config"), {isc_dpb_config, ParamKind::Text}},
        {QStringLiteral("no_garbage_collect"), {isc_dpb_no_garbage_collect, ParamKind::Flag}},
        {QStringLiteral("no_db_triggers"), {isc_dpb_no_db_triggers, ParamKind::Flag}},
    };
    return names;
}

struct XpbOwner {
    IXpbBuilder* b;
    ~XpbOwner() { b->dispose(); }
};

// Builds the parameter block; `charset` answers the connection's character set.
void fillDpb(IXpbBuilder* dpb, ThrowStatusWrapper* st, const QStringList& params, QByteArray& charset)
{
    bool haveCharset = false;
    for (const QString& raw : params) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (name.startsWith(QLatin1String("isc_dpb_")))
            name = name.mid(8);
        const auto it = dpbNames().find(name);
        if (it == dpbNames().end())
            throw Error(QStringLiteral("Parâmetro de conexão desconhecido: \"%1\"").arg(name));
        const DpbName& d = it->second;
        switch (d.kind) {
        case ParamKind::Text:
            dpb->insertString(st, d.tag, value.toUtf8().constData());
            break;
        case ParamKind::Int: {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok)
                throw Error(QStringLiteral("O parâmetro de conexão \"%1\" precisa de um número inteiro").arg(name));
            dpb->insertInt(st, d.tag, n);
            break;
        }
        case ParamKind::Flag:
            dpb->insertInt(st, d.tag, 1);
            break;
        }
        if (d.tag == isc_dpb_lc_ctype) {
            charset = value.toUpper().toLatin1();
            haveCharset = true;
        }
    }
    if (!haveCharset) {
        charset = "UTF8";
        dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
    }
}

}  // namespace

Database::Database() : m_state(std::make_shared<detail::AttachmentState>()) {}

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
    detail::guarded(s.util, [&] {
        Status st(s.master);
        IXpbBuilder* dpb = s.util->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
        XpbOwner owner{dpb};
        QByteArray charset;
        fillDpb(dpb, st.get(), params, charset);
        const QByteArray file = name.toUtf8();
        if (how == Open::Create) {
            dpb->insertInt(st.get(), isc_dpb_sql_dialect, dialect);
            if (!createCharset.isEmpty())
                dpb->insertString(st.get(), isc_dpb_set_db_charset, createCharset.toUtf8().constData());
            if (pageSize > 0)
                dpb->insertInt(st.get(), isc_dpb_page_size, pageSize);
            s.attachment = s.provider->createDatabase(st.get(), file.constData(),
                                                      dpb->getBufferLength(st.get()), dpb->getBuffer(st.get()));
        } else {
            s.attachment = s.provider->attachDatabase(st.get(), file.constData(),
                                                      dpb->getBufferLength(st.get()), dpb->getBuffer(st.get()));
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
        Status st(s.master);
        s.attachment->detach(st.get());
        s.attachment = nullptr;  // released by the successful detach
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
            Status st(s.master);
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
        Status st(s.master);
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
        Status st(s.master);
        s.attachment->dropDatabase(st.get());
    });
    s.attachment = nullptr;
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
