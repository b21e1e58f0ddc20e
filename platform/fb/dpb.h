#pragma once
// Internal to the database layer: the parameter block of an attachment, built from the
// "name=value" lines of Database::setParams.

#include <firebird/Interface.h>

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace qv::fb::detail {

// Fills `dpb` from `params` (throws Error on an unknown name or a bad number); `charset`
// answers the connection's character set. The connect timeout is `connectTimeout` when given,
// else the lines' own, else kConnectTimeout.
void fillDpb(Firebird::IXpbBuilder* dpb, Firebird::ThrowStatusWrapper* st, const QStringList& params,
             QByteArray& charset, std::optional<int> connectTimeout = std::nullopt);

struct XpbOwner {
    Firebird::IXpbBuilder* b;
    explicit XpbOwner(Firebird::IXpbBuilder* builder) : b(builder) {}
    XpbOwner(const XpbOwner&) = delete;
    XpbOwner& operator=(const XpbOwner&) = delete;
    ~XpbOwner() { b->dispose(); }
};

}  // namespace qv::fb::detail
