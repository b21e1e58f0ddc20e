#include "platform/net/host_allow_list.h"

#include <QRegularExpression>

namespace qv::net {

namespace {

QHostAddress plain(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

}  // namespace

HostAllowList HostAllowList::parse(const QString& text, QStringList* rejected)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    HostAllowList list;
    for (const QString& entry : text.split(separators, Qt::SkipEmptyParts)) {
        std::pair<QHostAddress, int> subnet;
        if (entry.contains(u'/')) {
            subnet = QHostAddress::parseSubnet(entry);
        } else {
            const QHostAddress address(entry);
            subnet = {address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        if (subnet.first.isNull() || subnet.second < 0) {
            if (rejected) rejected->append(entry);
            continue;
        }
        subnet.first = plain(subnet.first);
        list.m_subnets.push_back(subnet);
    }
    return list;
}

bool HostAllowList::allows(const QHostAddress& peer) const
{
    const QHostAddress address = plain(peer);
    for (const auto& [network, prefix] : m_subnets) {
        if (address.isInSubnet(network, prefix)) return true;
    }
    return false;
}

QString addressText(const QHostAddress& address)
{
    return plain(address).toString();
}

}  // namespace qv::net
