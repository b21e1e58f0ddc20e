#include "platform/fb/fb_detail.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>

namespace qv::fb::detail {

using namespace Firebird;

// ---------------------------------------------------------------- errors

Error makeError(IUtil* util, const IStatus* status)
{
    const intptr_t* v = status->getErrors();
    std::vector<std::intptr_t> codes;
    std::vector<QString> arguments;
    for (const intptr_t* p = v; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            codes.push_back(*p);
        else if (kind == isc_arg_string)
            arguments.push_back(QString::fromUtf8(reinterpret_cast<const char*>(*p)));
        else if (kind == isc_arg_cstring)
            arguments.push_back(QString::fromUtf8(reinterpret_cast<const char*>(p[1]), int(p[0])));
        p += (kind == isc_arg_cstring) ? 2 : 1;
    }
    char buffer[4096];
    const unsigned n = util->formatStatus(buffer, sizeof buffer, const_cast<IStatus*>(status));
    QString text = QString::fromUtf8(buffer, int(std::min<unsigned>(n, sizeof buffer))).trimmed();
    const int sqlCode = int(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v)));
    return Error(text, sqlCode, std::move(codes), std::move(arguments));
}

// ---------------------------------------------------------------- client library

IMaster* masterFor(const QString& libraryName)
{
    if (libraryName.isEmpty())
        return fb_get_master_interface();
    // The library stays loaded for the life of the process: the client keeps threads and
    // plugins of its own that do not survive being unloaded.
    void* handle = dlopen(libraryName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw Error(QStringLiteral("Não foi possível carregar a biblioteca cliente \"%1\": %2")
                        .arg(libraryName, QString::fromLocal8Bit(dlerror())));
    using GetMaster = IMaster* (*)();
    auto get = reinterpret_cast<GetMaster>(dlsym(handle, "fb_get_master_interface"));
    if (!get)
        throw Error(QStringLiteral("\"%1\" não é uma biblioteca cliente do Firebird").arg(libraryName));
    return get();
}

// ---------------------------------------------------------------- text

namespace {
enum : unsigned { csNone = 0, csOctets = 1, csAscii = 2, csUnicodeFss = 3, csUtf8 = 4, csIso8859_1 = 21 };

bool isUtf8(unsigned id) { return id == csUtf8 || id == csUnicodeFss; }
}  // namespace

unsigned charsetIdByName(const QByteArray& name)
{
    if (name == "UTF8" || name == "UTF-8")
        return csUtf8;
    if (name == "UNICODE_FSS")
        return csUnicodeFss;
    if (name == "ISO8859_1" || name == "LATIN1")
        return csIso8859_1;
    if (name == "NONE")
        return csNone;
    if (name == "OCTETS")
        return csOctets;
    if (name == "ASCII")
        return csAscii;
    return csIso8859_1;  // single-byte sets read byte for byte
}

QString decodeText(const char* data, int length, unsigned charsetId, unsigned connectionCharset)
{
    const unsigned id = charsetId == csNone ? connectionCharset : charsetId;
    return isUtf8(id) ? QString::fromUtf8(data, length) : QString::fromLatin1(data, length);
}

QByteArray encodeText(const QString& text, unsigned charsetId, unsigned connectionCharset)
{
    const unsigned id = charsetId == csNone ? connectionCharset : charsetId;
    return isUtf8(id) ? text.toUtf8() : text.toLatin1();
}

// ---------------------------------------------------------------- attachment

AttachmentState::~AttachmentState()
{
    releaseAttachment();
    if (provider)
        provider->release();
}

void AttachmentState::registerTransaction(TransactionState* t)
{
    std::lock_guard lock(registryMutex);
    transactions.push_back(t);
}

void AttachmentState::unregisterTransaction(TransactionState* t)
{
    std::lock_guard lock(registryMutex);
    transactions.erase(std::remove(transactions.begin(), transactions.end(), t), transactions.end());
}

void AttachmentState::setAttachment(IAttachment* a)
{
    std::lock_guard lock(handleMutex);
    attachment = a;
}

void AttachmentState::releaseAttachment()
{
    if (attachment) {
        IAttachment* gone = attachment;
        setAttachment(nullptr);
        gone->release();
        ++generation;
    }
}

std::int64_t callClockMs()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return std::max<std::int64_t>(1, ms.count());
}

// ---------------------------------------------------------------- transaction

TransactionState::TransactionState(std::shared_ptr<AttachmentState> a, TransactionOptions o)
    : att(std::move(a)), options(o)
{
    att->registerTransaction(this);
}

TransactionState::~TransactionState()
{
    endQuietly();
    att->unregisterTransaction(this);
}

void TransactionState::start()
{
    if (isActive())
        return;
    if (orphaned)
        throw Error(QStringLiteral("A transação deste comando não existe mais"));
    if (!att->attachment)
        throw Error::notAttached();
    endQuietly();  // a handle left from an earlier attachment
    guarded(att->util, [&] {
        Status st(*att);
        IXpbBuilder* tpb = att->util->getXpbBuilder(st.get(), IXpbBuilder::TPB, nullptr, 0);
        struct Dispose {
            IXpbBuilder* b;
            ~Dispose() { b->dispose(); }
        } disposeTpb{tpb};
        tpb->insertTag(st.get(), options.readOnly ? isc_tpb_read : isc_tpb_write);
        if (options.isolation == TransactionOptions::Isolation::Snapshot) {
            tpb->insertTag(st.get(), isc_tpb_concurrency);
        } else {
            tpb->insertTag(st.get(), isc_tpb_read_committed);
            tpb->insertTag(st.get(), options.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
        }
        if (options.wait) {
            tpb->insertTag(st.get(), isc_tpb_wait);
            if (options.lockTimeoutSeconds > 0)
                tpb->insertInt(st.get(), isc_tpb_lock_timeout, options.lockTimeoutSeconds);
        } else {
            tpb->insertTag(st.get(), isc_tpb_nowait);
        }
        transaction = att->attachment->startTransaction(st.get(), tpb->getBufferLength(st.get()),
                                                        tpb->getBuffer(st.get()));
        attachGeneration = att->generation;
    });
}

ITransaction* TransactionState::ensureActive()
{
    start();
    return transaction;
}

void TransactionState::end(bool commit)
{
    if (!isActive())
        throw Error(QStringLiteral("A transação não está ativa"));
    if (commit)
        committing(att->util, [&] {
            Status st(*att);
            transaction->commit(st.get());
        });
    else
        guarded(att->util, [&] {
            Status st(*att);
            transaction->rollback(st.get());
        });
    // Success released the handle.
    transaction = nullptr;
    ++generation;
}

void TransactionState::endQuietly()
{
    if (!transaction)
        return;
    if (isActive()) {
        try {
            Status st(*att);
            transaction->rollback(st.get());
            transaction = nullptr;
        } catch (const FbException&) {
        }
    }
    if (transaction)
        transaction->release();
    transaction = nullptr;
    ++generation;
}

}  // namespace qv::fb::detail
