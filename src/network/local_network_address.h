#pragma once

#include <QString>

// Whether a host named by content (a picture's address in a post, an avatar, a poster) would
// make this machine send a request to itself or into its own network: "localhost" and any
// name under ".localhost", and address literals in the loopback, link-local, private and
// unspecified ranges, IPv4 (0.0.0.0/8, 10/8, 127/8, 169.254/16, 172.16/12, 192.168/16) and
// IPv6 (::, ::1, fe80::/10, fec0::/10, fc00::/7, and IPv4 addresses mapped or embedded in
// IPv6 that are one of those). Every spelling Qt reads as an address counts: decimal
// ("2130706433"), hexadecimal ("0x7f000001"), octal and short forms ("127.1"), a trailing dot,
// brackets around IPv6. Ordinary host names are not looked up: a name is judged as written.
// Hosts the program is configured to use (its proxy, its forum) never pass through here.
bool isLocalNetworkHost(const QString& host);
