#include "utils/link_rules.h"

#include "utils/text_rules.h"

#include <QUrl>

namespace {

// The scheme of an address as a browser reads it, lower-cased; empty when it names none. A
// "host:port" address ("example.com:8080/…") counts as naming the scheme before the colon, as
// it does for a browser.
QString schemeOf(const QString& address)
{
    QString scheme;
    bool started = false;
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r') {
            continue;
        }
        if (!started && u <= 0x20) {
            continue;
        }
        started = true;
        if (u == u':') {
            return scheme;
        }
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        const bool digit = u >= u'0' && u <= u'9';
        if (!(letter || (!scheme.isEmpty() && (digit || u == u'+' || u == u'-' || u == u'.')))) {
            return {};
        }
        scheme += QChar(letter ? QChar(u).toLower() : QChar(u));
    }
    return {};
}

bool isPublishableScheme(const QString& scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

} // namespace

bool isLaunchableLink(const QUrl& url)
{
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto") {
        return true;
    }
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool isPublishableLinkAddress(const QString& address)
{
    const QString scheme = schemeOf(address);
    return scheme.isEmpty() || isPublishableScheme(scheme);
}

std::optional<QString> typedLinkAddress(const QString& typed)
{
    const QString address = text::trimmed(typed);
    if (address.isEmpty()) {
        return std::nullopt;
    }
    if (address.startsWith(QLatin1Char('/')) && !address.startsWith(QLatin1StringView("//"))) {
        return address; // a path on the forum's own site
    }
    const QString scheme = schemeOf(address);
    // "example.com:8080/…" names a host and a port.
    if (scheme.isEmpty() || scheme.contains(QLatin1Char('.'))) {
        return (address.startsWith(QLatin1StringView("//")) ? QStringLiteral("https:")
                                                            : QStringLiteral("https://")) +
               address;
    }
    if (!isPublishableScheme(scheme)) {
        return std::nullopt;
    }
    return address;
}
