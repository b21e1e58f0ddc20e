#include "platform/fb/transaction.h"

#include "platform/fb/database.h"
#include "platform/fb/fb_detail.h"

namespace qv::fb {

using detail::Status;

Transaction::Transaction(Database& db, TransactionOptions options)
    : m_state(std::make_shared<detail::TransactionState>(db.state(), options))
{
}

Transaction::~Transaction()
{
    m_state->endQuietly();
    m_state->orphaned = true;
}

void Transaction::setOptions(const TransactionOptions& options) { m_state->options = options; }
const TransactionOptions& Transaction::options() const { return m_state->options; }

void Transaction::start() { m_state->start(); }
bool Transaction::isActive() const { return m_state->isActive(); }
void Transaction::commit() { m_state->end(true); }
void Transaction::rollback() { m_state->end(false); }

namespace {
void retaining(detail::TransactionState& s, bool commit)
{
    if (!s.isActive())
        throw Error(QStringLiteral("A transação não está ativa"));
    if (commit)
        detail::committing(s.att->util, [&] {
            Status st(*s.att);
            s.transaction->commitRetaining(st.get());
        });
    else
        detail::guarded(s.att->util, [&] {
            Status st(*s.att);
            s.transaction->rollbackRetaining(st.get());
        });
}
}  // namespace

void Transaction::commitRetaining() { retaining(*m_state, true); }
void Transaction::rollbackRetaining() { retaining(*m_state, false); }

}  // namespace qv::fb
