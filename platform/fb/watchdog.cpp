#include "platform/fb/watchdog.h"

#include "platform/fb/database.h"
#include "platform/fb/dpb.h"
#include "platform/fb/fb_detail.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace qv::fb::detail {

using namespace Firebird;

namespace {

constexpr std::chrono::milliseconds kRound{250};

std::int64_t ms(std::chrono::seconds s)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(s).count();
}

// Whether the server answers a new attachment to `name`. A refusal (a bad password, too many
// attachments) is an answer; only a failure of the link is not.
bool serverAnswers(IMaster* master, const QString& name, const QStringList& params)
{
    IUtil* util = master->getUtilInterface();
    IProvider* provider = master->getDispatcher();
    struct ProviderOwner {
        IProvider* p;
        ~ProviderOwner() { p->release(); }
    } owner{provider};
    try {
        Status st(master);
        IXpbBuilder* dpb = util->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
        XpbOwner dpbOwner{dpb};
        QByteArray charset;
        // A second more than the watchdog waits: the watchdog decides, not the client's timer.
        fillDpb(dpb, st.get(), params, charset, int(kServerAnswerLimit.count()) + 1);
        const QByteArray file = name.toUtf8();
        IAttachment* a =
            provider->attachDatabase(st.get(), file.constData(), dpb->getBufferLength(st.get()), dpb->getBuffer(st.get()));
        try {
            a->detach(st.get());
        } catch (const FbException&) {
            a->release();
        }
        return true;
    } catch (const FbException& e) {
        return !makeError(util, e.getStatus()).isNetworkFailure();
    } catch (const Error&) {
        return true;  // parameters the call's own attach took: nothing to judge the server by
    }
}

// One question to the server, asked on a thread of its own so that the watchdog stops waiting
// when the limit is reached, whatever the client does meanwhile.
struct Question {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    bool finished = false;
};

struct Overdue {
    std::shared_ptr<AttachmentState> state;
    IMaster* master;
    std::int64_t since;
};

struct Group {
    IMaster* master = nullptr;
    AttachmentState::Target target;
    std::vector<Overdue> calls;
};

class Watchdog {
public:
    // Never destroyed: threads of the program may still make calls while it exits.
    static Watchdog& instance()
    {
        static Watchdog* const watchdog = new Watchdog;
        return *watchdog;
    }

    void watch(const std::shared_ptr<AttachmentState>& state)
    {
        std::lock_guard lock(m_mutex);
        m_states.push_back(state);
        if (!std::exchange(m_running, true))
            std::thread([this] { run(); }).detach();
    }

private:
    Watchdog() = default;

    [[noreturn]] void run()
    {
        for (;;) {
            std::this_thread::sleep_for(kRound);
            std::map<QString, Group> groups;
            {
                std::lock_guard lock(m_mutex);
                groups = overdue();
            }
            for (auto& [key, group] : groups)
                settle(key, group);
        }
    }

    // The calls that have waited kCallWaitLimit since they began or since the server last
    // answered during them, by the database they wait on. Called under m_mutex.
    std::map<QString, Group> overdue()
    {
        std::map<QString, Group> groups;
        const std::int64_t now = callClockMs();
        std::vector<std::weak_ptr<AttachmentState>> alive;
        for (const auto& weak : m_states) {
            std::shared_ptr<AttachmentState> s = weak.lock();
            if (!s)
                continue;
            alive.push_back(weak);
            const std::int64_t since = s->callSince.load();
            if (!since || now - std::max(since, s->answeredAt.load()) < ms(kCallWaitLimit))
                continue;
            std::lock_guard handle(s->handleMutex);
            if (!s->attachment)
                continue;
            const QString key = QString::number(quintptr(s->master), 16) + QLatin1Char('|') + s->target.name
                                + QLatin1Char('|') + s->target.params.join(QLatin1Char('\n'));
            Group& g = groups[key];
            g.master = s->master;
            g.target = s->target;
            g.calls.push_back({s, s->master, since});
        }
        m_states = std::move(alive);
        return groups;
    }

    void settle(const QString& key, Group& group)
    {
        if (answers(key, group)) {
            const std::int64_t now = callClockMs();
            for (const Overdue& c : group.calls)
                c.state->answeredAt = now;
            return;
        }
        for (const Overdue& c : group.calls)
            abortCall(c);
    }

    // Asks the server; a question still unanswered from an earlier round counts as no answer.
    bool answers(const QString& key, const Group& group)
    {
        if (const auto earlier = m_questions.find(key); earlier != m_questions.end()) {
            std::lock_guard lock(earlier->second->mutex);
            if (!earlier->second->finished)
                return false;
            m_questions.erase(earlier);
        }
        auto q = std::make_shared<Question>();
        std::thread([q, master = group.master, target = group.target] {
            const bool answered = serverAnswers(master, target.name, target.params);
            std::lock_guard lock(q->mutex);
            q->answered = answered;
            q->finished = true;
            q->done.notify_all();
        }).detach();
        std::unique_lock lock(q->mutex);
        if (q->done.wait_for(lock, kServerAnswerLimit, [&] { return q->finished; }))
            return q->answered;
        m_questions[key] = q;
        return false;
    }

    // Closes the attachment's link, unless the call has ended meanwhile: the waiting call then
    // fails with a network error.
    static void abortCall(const Overdue& call)
    {
        AttachmentState& s = *call.state;
        IAttachment* a = nullptr;
        {
            std::lock_guard handle(s.handleMutex);
            if (s.callSince.load() != call.since || !s.attachment)
                return;
            a = s.attachment;
            a->addRef();
        }
        try {
            Status st(call.master);
            a->cancelOperation(st.get(), fb_cancel_abort);
        } catch (const FbException&) {
        }
        a->release();
    }

    std::mutex m_mutex;
    std::vector<std::weak_ptr<AttachmentState>> m_states;
    bool m_running = false;
    // The watchdog thread's only.
    std::map<QString, std::shared_ptr<Question>> m_questions;
};

}  // namespace

void watchCalls(const std::shared_ptr<AttachmentState>& state)
{
    Watchdog::instance().watch(state);
}

}  // namespace qv::fb::detail
