#include "models/post/post_element_rules.h"

#include "utils/html/html_node.h"
#include "utils/link_rules.h"
#include "utils/text_rules.h"

#include <QMap>
#include <QRegularExpression>

namespace {

bool trimmedLowerEquals(const HtmlNode& element, QStringView attribute, QStringView expected)
{
    return element.hasAttribute(attribute) &&
           text::trimmed(element.attribute(attribute)).toLower() == expected;
}

} // namespace

bool isCardLinkElement(const HtmlNode& element)
{
    return element.isElement(u"a") &&
           (trimmedLowerEquals(element, u"data-vizu-node", u"cardlink") ||
            trimmedLowerEquals(element, u"data-type", u"card-link"));
}

PelorandCardLinkEmbedData buildCardLinkData(const HtmlNode& element)
{
    PelorandCardLinkEmbedData data;
    data.href = text::trimmed(element.attribute(u"href"));
    if (element.hasAttribute(u"data-name")) {
        data.title = text::trimmed(element.attribute(u"data-name"));
    } else if (element.hasAttribute(u"title")) {
        data.title = text::trimmed(element.attribute(u"title"));
    } else {
        data.title = text::trimmed(element.textContent());
    }
    data.target = element.hasAttribute(u"target") ? text::trimmed(element.attribute(u"target"))
                                                  : QStringLiteral("_blank");
    return data;
}

std::optional<PelorandDiceEmbedData> rolledDiceOfElement(const HtmlNode& element)
{
    if (!element.isElement(u"dice")) {
        return std::nullopt;
    }
    // Only the attributes the record reads, so a crowded element costs no more than these.
    QMap<QString, QString> attributes;
    for (const QString& name :
         {QStringLiteral("version"), QStringLiteral("count"), QStringLiteral("faces"),
          QStringLiteral("results"), QStringLiteral("sum")}) {
        if (element.hasAttribute(name)) {
            attributes.insert(name, element.attribute(name));
        }
    }
    std::optional<PelorandDiceEmbedData> dice =
        PelorandDiceEmbedData::tryFromProtocolAttributes(attributes);
    if (!dice || !dice->hasRolledResults()) {
        return std::nullopt;
    }
    return dice;
}

std::optional<qint64> pollIdOfElement(const HtmlNode& element)
{
    if (!element.isElement(u"span") || element.attribute(u"data-type") != u"vote" ||
        !element.hasAttribute(u"data-vote-id")) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = element.attribute(u"data-vote-id").toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

namespace {

// "C:\..." or "C:/...": a path on a Windows drive, not a scheme named "c".
bool isWindowsDrivePath(QStringView value)
{
    return value.size() >= 3 && value[0].isLetter() && value[0].unicode() < 0x80 &&
           value[1] == u':' && (value[2] == u'\\' || value[2] == u'/');
}

// A browser reads a backslash in a web address (any link without a scheme, and http or https
// ones) as a slash, up to the query; other schemes keep their text.
QString withBrowserSlashes(const QString& value)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch match = scheme.match(value);
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name != u"http" && name != u"https") {
            return value;
        }
    }
    QString out = value;
    for (qsizetype i = 0; i < out.size() && out[i] != u'?' && out[i] != u'#'; ++i) {
        if (out[i] == u'\\') {
            out[i] = u'/';
        }
    }
    return out;
}

} // namespace

QUrl resolvePostLinkUrl(const QString& href, const QUrl& forumSite)
{
    const QString value = text::trimmed(href);
    if (value.isEmpty()) {
        return {};
    }
    // A share or a file on this machine ("\\host\share", "C:\..."), never a web page.
    if (value.startsWith(u'\\') || isWindowsDrivePath(value)) {
        return {};
    }
    const QUrl reference(withBrowserSlashes(value));
    if (!reference.isValid()) {
        return {};
    }
    const QUrl url = reference.isRelative() ? forumSite.resolved(reference) : reference;
    return isLaunchableLink(url) ? url : QUrl();
}
