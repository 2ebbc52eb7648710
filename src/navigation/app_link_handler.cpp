/*
 * Decides where a tapped link opens. The link is first matched against the forum's endpoints; a
 * reply link goes to the jump controller, and other supported links go to the router. Whatever is
 * not handled that way, including a navigation that threw, falls through to the URL launcher in
 * openLinkTap.
 */
#include "navigation/app_link_handler.h"

#include "navigation/reply_jump_controller.h"
#include "navigation/vizu_app_link_parser.h"
#include "network/app_http_client.h"
#include "platform/url_launcher.h"
#include "router/router.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"

#include <QDebug>
#include <QUrl>

namespace appLinkHandler {

namespace {

// The endpoints come from the app's HTTP client, so without a router, a context or a client no
// link counts as supported.
std::optional<VizuAppLinkParser> parserFor(Router* router)
{
    AppContext* context = router ? router->appContext() : nullptr;
    const AppHttpClient* client = context ? context->tryRead<AppHttpClient>() : nullptr;
    if (!client) {
        return std::nullopt;
    }
    return VizuAppLinkParser(client->endpoints());
}

} // namespace

bool handleSupportedAppLinkTap(QWidget* context, const QString& link)
{
    Router* router = Router::of(context);
    const std::optional<VizuAppLinkParser> parser = parserFor(router);
    const std::optional<QString> location = parser ? parser->tryParseLocation(link) : std::nullopt;
    // A location implies a parser, which makes the parser-> below valid.
    if (!location || !router) {
        return false;
    }
    try {
        // A reply link opens at the page that holds the reply, not on page 1.
        if (const auto reply = parser->tryParseReplyTarget(link)) {
            // Without a controller for this window, the reply link falls through to the router as
            // a plain thread link.
            if (ReplyJumpController* jump = ReplyJumpController::forWindow(context)) {
                detach(jump->open(context, reply->pid, reply->tid), jump,
                       QStringLiteral("open a reply link"));
                // True means that the jump was started, not that it has finished.
                return true;
            }
        }
        router->open(*location);
        return true;
    } catch (...) {
        qWarning().noquote()
            << QStringLiteral("Failed to navigate supported app link \"%1\":").arg(link)
            << describeException(std::current_exception());
        return false;
    }
}

bool openLinkTap(QWidget* context, const QString& link)
{
    if (handleSupportedAppLinkTap(context, link)) {
        return true;
    }
    const Router* router = Router::of(context);
    // The router's launcher takes precedence; the system one serves widgets that have no router.
    UrlLauncher& launcher = router ? router->urlLauncher() : UrlLauncher::system();
    return launcher.launch(QUrl(text::trimmed(link)));
}

} // namespace appLinkHandler
