#pragma once
// The peers a listening socket accepts: single addresses and subnets ("192.168.0.10",
// "::1", "10.0.0.0/8"). IPv4 peers that a dual-stack socket reports as "::ffff:a.b.c.d"
// match their IPv4 entries.

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace qv::net {

class HostAllowList {
public:
    // Entries separated by commas, semicolons or blanks. Entries that are no address or
    // subnet are left out and listed in `rejected`.
    static HostAllowList parse(const QString& text, QStringList* rejected = nullptr);

    bool allows(const QHostAddress& peer) const;
    bool isEmpty() const { return m_subnets.empty(); }

private:
    std::vector<std::pair<QHostAddress, int>> m_subnets;
};

// The address as a text without the IPv4-mapped form ("127.0.0.1", not "::ffff:127.0.0.1").
QString addressText(const QHostAddress& address);

}  // namespace qv::net
