/*
 * Judges a host by its spelling alone: the text is trimmed, lowercased and stripped of trailing
 * dots, compared with the localhost names, and otherwise parsed as an address literal. IPv4 and
 * IPv4-mapped addresses go to one range test. Other IPv6 addresses go to a second, which hands
 * embedded IPv4 back to the first.
 */
#include "network/local_network_address.h"

#include <QHostAddress>

#include <initializer_list>

namespace {

bool isLocalIPv4(quint32 address)
{
    const quint32 first = address >> 24;
    return first == 0 || first == 10 || first == 127 || (address & 0xFFFF0000u) == 0xA9FE0000u ||
           (address & 0xFFF00000u) == 0xAC100000u || (address & 0xFFFF0000u) == 0xC0A80000u;
}

quint32 ipv4At(const Q_IPV6ADDR& bytes, int offset)
{
    return (quint32(bytes[offset]) << 24) | (quint32(bytes[offset + 1]) << 16) |
           (quint32(bytes[offset + 2]) << 8) | quint32(bytes[offset + 3]);
}

bool startsWith(const Q_IPV6ADDR& bytes, std::initializer_list<quint8> prefix)
{
    int i = 0;
    for (const quint8 byte : prefix) {
        if (bytes[i++] != byte) {
            return false;
        }
    }
    return true;
}

bool isLocalIPv6(const Q_IPV6ADDR& bytes)
{
    // "::", "::1" and the old IPv4-compatible form "::a.b.c.d".
    if (startsWith(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) {
        return isLocalIPv4(ipv4At(bytes, 12));
    }
    // IPv4 through the well-known NAT64 prefix 64:ff9b::/96.
    if (startsWith(bytes, {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0})) {
        return isLocalIPv4(ipv4At(bytes, 12));
    }
    // fe80::/10 link-local, fec0::/10 the former site-local.
    if (bytes[0] == 0xfe && (bytes[1] & 0x80) == 0x80) {
        return true;
    }
    // fc00::/7 unique local.
    return (bytes[0] & 0xfe) == 0xfc;
}

} // namespace

bool isLocalNetworkHost(const QString& host)
{
    QString name = host.trimmed().toLower();
    while (name.endsWith(u'.')) {
        name.chop(1);
    }
    if (name.isEmpty()) {
        return false;
    }
    if (name == u"localhost" || name.endsWith(u".localhost")) {
        return true;
    }
    // QHostAddress parses IPv6 without the brackets a URL puts around it.
    if (name.size() > 2 && name.startsWith(u'[') && name.endsWith(u']')) {
        name = name.mid(1, name.size() - 2);
    }
    QHostAddress address;
    if (!address.setAddress(name)) {
        return false;
    }
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped) {
        // An IPv4 address, or one mapped into IPv6 (::ffff:a.b.c.d).
        return isLocalIPv4(ipv4);
    }
    return isLocalIPv6(address.toIPv6Address());
}
