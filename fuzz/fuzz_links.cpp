// The forum link parser and the route table over any text: a link the parser accepts becomes a
// location the route table opens, any text resolves to routes or an error page, and only
// http, https and mailto links may reach the system launcher.
#include "fuzz_support.h"

#include "navigation/app_routes.h"
#include "navigation/vizu_app_link_parser.h"
#include "network/forum_endpoints.h"
#include "router/route_matcher.h"
#include "routes/app_router.h"
#include "utils/link_rules.h"

#include <QUrl>

namespace {

constexpr const char* kTarget = "fuzz_links";

// Builds the route table once, on the first call, and keeps it for later inputs. That first call
// falls inside the first time bound of the process, which TimeBound discards, so the set-up is not
// charged to an input.
const RouteMatcher& matcher()
{
    static const NavigatorKey root{QStringLiteral("root")};
    static const RouteTable table = appRouter::appRouteTable(root);
    static const RouteMatcher instance(table);
    return instance;
}

RouteMatchList resolve(const QString& location)
{
    // The states are asked for only to run their code on each match and on an error list; a crash
    // or a sanitizer report is the finding.
    RouteMatchList list = matcher().resolve(location, QVariant());
    for (int i = 0; i < list.matches.size(); ++i) {
        (void)list.stateFor(i);
    }
    if (list.isError()) {
        (void)list.errorState();
    }
    return list;
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const QString text = fuzz::text(data, size);
    static const VizuAppLinkParser parser(
        ForumEndpoints::forDomain(QStringLiteral("https"), QStringLiteral("vizu.com"), QUrl()));

    // An accepted link must resolve without an error. The raw text is resolved as well, but its
    // error page is a valid result, so that list is dropped.
    if (const std::optional<QString> location = parser.tryParseLocation(text)) {
        const RouteMatchList list = resolve(*location);
        if (list.isError()) {
            fuzz::fail(kTarget, QStringLiteral("the link gives a location no route opens: ") +
                                    *location + QStringLiteral(" (") + list.error +
                                    QStringLiteral(")"));
        }
    }
    (void)resolve(text);

    // Text that QUrl cannot parse still goes to the link rule, which has to cope with an invalid
    // or empty URL.
    const QUrl url(text);
    if (isLaunchableLink(url)) {
        const QString scheme = url.scheme().toLower();
        if (scheme != u"http" && scheme != u"https" && scheme != u"mailto") {
            fuzz::fail(kTarget, QStringLiteral("a launchable link with the scheme ") + scheme);
        }
    }

    // These results are not compared with anything; the calls only have to return within the
    // bound.
    const std::optional<QString> value = text;
    (void)AppRoutes::parseThreadPage(value);
    (void)AppRoutes::parsePositiveInt(value);
    (void)AppRoutes::parseUserHomeIdentity(value);
    (void)AppRoutes::parseThreadAuthorIdentity(value, std::nullopt);
    (void)AppRoutes::parseMessagesTab(value);
    (void)AppRoutes::threadDetailLocation(text);
    (void)AppRoutes::userHomeLocation(value);
    return 0;
}
