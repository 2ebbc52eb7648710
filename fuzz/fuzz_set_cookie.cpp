// The Set-Cookie reader over any header lines: a cookie it accepts has a name, no control
// character in its name or value, a domain without a leading dot and a path that starts with
// "/"; cookie dates read as valid UTC times or not at all.
#include "fuzz_support.h"

#include "auth/forum_cookie_rules.h"
#include "auth/set_cookie_parser.h"

namespace {

constexpr const char* kTarget = "fuzz_set_cookie";

void check(const SetCookie& cookie)
{
    if (cookie.name.isEmpty()) {
        fuzz::fail(kTarget, QStringLiteral("a cookie without a name"));
    }
    if (forum_cookie_rules::hasControlCharacter(cookie.name) ||
        forum_cookie_rules::hasControlCharacter(cookie.value)) {
        fuzz::fail(kTarget, QStringLiteral("a control character in ") + cookie.name);
    }
    if (cookie.domain && cookie.domain->startsWith(u'.')) {
        fuzz::fail(kTarget, QStringLiteral("a domain with a leading dot: ") + *cookie.domain);
    }
    if (cookie.path && !cookie.path->startsWith(u'/')) {
        fuzz::fail(kTarget, QStringLiteral("a path without a leading slash: ") + *cookie.path);
    }
    if (cookie.expires && (!cookie.expires->isValid() || cookie.expires->offsetFromUtc() != 0)) {
        fuzz::fail(kTarget, QStringLiteral("an invalid expiry date"));
    }
    (void)cookie.expiresAtMs(1'700'000'000'000);
    (void)cookie.expiresAtMs(0);
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const QByteArray input = fuzz::bytes(data, size);

    // One header line per input line, as the network layer hands them over.
    for (const QByteArray& line : input.split('\n')) {
        if (const auto cookie = SetCookie::parse(line)) {
            check(*cookie);
        }
    }
    const QString text = fuzz::text(data, size);
    if (const auto date = SetCookie::parseCookieDate(text)) {
        if (!date->isValid() || date->offsetFromUtc() != 0) {
            fuzz::fail(kTarget, QStringLiteral("an invalid cookie date"));
        }
    }
    return 0;
}
