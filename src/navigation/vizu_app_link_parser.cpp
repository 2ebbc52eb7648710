/*
 * Rewrites a link into an absolute web address, then picks a parser by host: the forum host yields
 * threads and replies, the mobile host shares, the user-space host users. Both public methods
 * start with normalize and give nullopt for a link they do not recognise. A reply link that names
 * no target is refused by tryParseReplyTarget but still gets a plain thread location from
 * tryParseLocation. After construction the parser only reads its endpoints and host pattern.
 */
#include "navigation/vizu_app_link_parser.h"

#include "models/author_identity.h"
#include "navigation/app_routes.h"
#include "utils/text_rules.h"

#include <QStringList>
#include <QUrlQuery>

#include <limits>

namespace {

const QRegularExpression& threadPathPattern()
{
    // Captures tid, optional author and optional page: "123_456-7.html" gives 123, 456 and 7. The
    // end is \z because $ would also accept a trailing newline.
    static const QRegularExpression pattern(
        QStringLiteral("^/?(\\d+)(?:_(\\d+))?(?:-(\\d+))?\\.html\\z"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& sharePathPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^/?bbs-share/(\\d+)\\.html\\z"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Decoded segments of the path, empty ones kept; none for an empty path or "/".
QStringList pathSegments(const QUrl& url)
{
    // Splits while the path is still encoded, so an escaped slash stays inside its segment:
    // "/reply/a%2Fb/12" gives "reply", "a/b" and "12".
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    }
    if (path.isEmpty()) {
        return {};
    }
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments) {
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    }
    return segments;
}

// A key that is present without a value gives an empty string, not nullopt, so callers that need
// text must still check for blank.
std::optional<QString> queryValue(const QUrl& url, const QString& key)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(key)) {
        return std::nullopt;
    }
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

VizuAppLinkParser::VizuAppLinkParser(ForumEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
    // Reads the member, since the parameter has already been moved from.
    const QStringList hosts = {m_endpoints.forumWebHost, m_endpoints.userSpaceHost,
                               m_endpoints.mobileWebHost};
    QStringList escaped;
    for (const QString& host : hosts) {
        escaped.append(QRegularExpression::escape(host));
    }
    // The host must be followed by an optional port and then a slash or the end, so a longer name
    // that merely begins with a known host does not match. Escaping keeps the dots literal.
    m_hostWithoutScheme =
        QRegularExpression(QStringLiteral("^(?:") + escaped.join(QLatin1Char('|')) +
                               QStringLiteral(")(?::\\d+)?(?:/|\\z)"),
                           QRegularExpression::CaseInsensitiveOption);
}

std::optional<QUrl> VizuAppLinkParser::normalize(const QString& link) const
{
    QString text = text::trimmed(link);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QString origin = m_endpoints.scheme + QStringLiteral("://");
    // Order matters: "//host/path" also starts with a single slash and would otherwise be appended
    // to the forum host as a path.
    if (text.startsWith(QStringLiteral("//"))) {
        text = m_endpoints.scheme + QLatin1Char(':') + text;
    } else if (m_hostWithoutScheme.match(text).hasMatch()) {
        text = origin + text;
    } else if (text.startsWith(QLatin1Char('/'))) {
        text = origin + m_endpoints.forumWebHost + text;
    } else if (threadPathPattern().match(text).hasMatch()) {
        text = origin + m_endpoints.forumWebHost + QLatin1Char('/') + text;
    }
    const QUrl url(text);
    if (!url.isValid()) {
        return std::nullopt;
    }
    // An empty scheme passes here; such a text has stayed relative and has no host, which the
    // callers check.
    const QString scheme = url.scheme().toLower();
    if (!scheme.isEmpty() && scheme != u"http" && scheme != u"https") {
        return std::nullopt;
    }
    return url;
}

std::optional<QString> VizuAppLinkParser::tryParseLocation(const QString& link) const
{
    const auto url = normalize(link);
    if (!url) {
        return std::nullopt;
    }
    // The host carries no port, so a link with any port is matched by name alone.
    const QString host = url->host().toLower();
    if (host.isEmpty()) {
        return std::nullopt;
    }
    if (host == m_endpoints.forumWebHost.toLower()) {
        return threadOrReplyLocation(*url);
    }
    if (host == m_endpoints.mobileWebHost.toLower()) {
        return shareLocation(*url);
    }
    if (host == m_endpoints.userSpaceHost.toLower()) {
        return userLocation(*url);
    }
    return std::nullopt;
}

std::optional<QString> VizuAppLinkParser::threadOrReplyLocation(const QUrl& url) const
{
    const QRegularExpressionMatch thread = threadPathPattern().match(url.path(QUrl::FullyEncoded));
    if (thread.hasMatch() && !thread.captured(1).isEmpty()) {
        ThreadDetailLocationOptions options;
        if (thread.hasCaptured(2)) {
            // An author part that cannot be identified rejects the whole link instead of opening
            // the thread unfiltered.
            const auto author = AuthorIdentity::infer(thread.captured(2));
            if (!author) {
                return std::nullopt;
            }
            (author->kind() == AuthorIdentityKind::euid ? options.onlyEuid : options.onlyPuid) =
                author->value();
        }
        // The page in the path wins over the query: "123-2.html?page=5" opens page 2. A path page
        // that is missing, not positive or too large for int falls back to the query's page.
        const auto page = AppRoutes::parsePositiveInt(thread.captured(3));
        options.page = page && *page <= std::numeric_limits<int>::max()
                           ? int(*page)
                           : AppRoutes::parseThreadPage(queryValue(url, QStringLiteral("page")));
        return AppRoutes::threadDetailLocation(thread.captured(1), options);
    }

    if (const auto reply = replyLink(url)) {
        ThreadDetailLocationOptions options;
        options.targetPid = reply->second;
        return AppRoutes::threadDetailLocation(reply->first, options);
    }
    return std::nullopt;
}

std::optional<std::pair<QString, std::optional<QString>>>
VizuAppLinkParser::replyLink(const QUrl& url) const
{
    const QStringList segments = pathSegments(url);
    if (segments.size() < 3 || segments.at(0).toLower() != u"reply" ||
        text::trimmed(segments.at(2)).isEmpty()) {
        return std::nullopt;
    }
    // quoteId takes precedence; targetPid counts only when quoteId is absent or blank.
    std::optional<QString> target = text::trimOrAbsent(queryValue(url, QStringLiteral("quoteId")));
    if (!target) {
        target = text::trimOrAbsent(queryValue(url, QStringLiteral("targetPid")));
    }
    // The tid is returned as written, since trimming above served only the blank test;
    // tryParseReplyTarget trims it again before checking digits.
    return std::make_pair(segments.at(2), target);
}

std::optional<ReplyLinkTarget> VizuAppLinkParser::tryParseReplyTarget(const QString& link) const
{
    const auto url = normalize(link);
    if (!url || url->host().toLower() != m_endpoints.forumWebHost.toLower() ||
        threadPathPattern().match(url->path(QUrl::FullyEncoded)).hasMatch()) {
        return std::nullopt;
    }
    const auto reply = replyLink(*url);
    if (!reply || !reply->second) {
        return std::nullopt;
    }
    const QString tid = text::trimmed(reply->first);
    const QString pid = *reply->second;
    // At most 18 digits, so both fit in a 64-bit integer.
    if (!text::isDigitsOnly(tid) || !text::isDigitsOnly(pid) || tid.size() > 18 ||
        pid.size() > 18) {
        return std::nullopt;
    }
    return ReplyLinkTarget{tid.toLongLong(), pid.toLongLong()};
}

std::optional<QString> VizuAppLinkParser::shareLocation(const QUrl& url) const
{
    const QRegularExpressionMatch share = sharePathPattern().match(url.path(QUrl::FullyEncoded));
    if (!share.hasMatch() || text::trimmed(share.captured(1)).isEmpty()) {
        return std::nullopt;
    }
    // The number in a share link is used directly as the tid.
    return AppRoutes::threadDetailLocation(share.captured(1));
}

std::optional<QString> VizuAppLinkParser::userLocation(const QUrl& url) const
{
    const QStringList segments = pathSegments(url);
    if (segments.isEmpty()) {
        return std::nullopt;
    }
    // Only the first segment counts, so anything after the user's id is ignored. The parse below
    // is just a check; the location is built from the trimmed text.
    const QString id = text::trimmed(segments.first());
    if (!AppRoutes::parseUserHomeIdentity(id)) {
        return std::nullopt;
    }
    return AppRoutes::userHomeLocation(id);
}
