/*
 * Turns taps in a post body into navigation. attach() connects the view's two signals to
 * openLink() and openPhotoGallery(), with the view itself as the context from which the router is
 * found. A link is resolved against the forum's web address before it is handed to the app's link
 * handler.
 */
#include "pages/post/post_content_navigation.h"

#include "models/post/post_html_preparation.h"
#include "navigation/app_link_handler.h"
#include "navigation/app_navigation_extensions.h"
#include "network/app_http_client.h"
#include "router/router.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "widgets/post/pelorand_html_widget.h"

#include <QDebug>

namespace postContentNavigation {

namespace {

// Gives an empty URL when the widget has no router, the router no app context, or the context no
// HTTP client.
QUrl forumSite(QWidget* context)
{
    const Router* router = Router::of(context);
    AppContext* appContext = router ? router->appContext() : nullptr;
    const AppHttpClient* client = appContext ? appContext->tryRead<AppHttpClient>() : nullptr;
    if (!client) {
        return {};
    }
    // The closing slash makes the base the site's root path.
    return QUrl(client->endpoints().origin(client->endpoints().forumWebHost) + u'/');
}

} // namespace

bool openLink(QWidget* context, const QString& href)
{
    const QUrl url = resolvePostLinkUrl(href, forumSite(context));
    // A refused link stops here, before the link handler sees it. The log keeps at most 200
    // characters, so a huge href cannot flood it.
    if (!url.isValid()) {
        qWarning().noquote() << "Refused a post link:" << href.left(200);
        return false;
    }
    return appLinkHandler::openLinkTap(context, url.toString());
}

void openPhotoGallery(QWidget* context, const QStringList& imageUrls, int index,
                      const QStringList& saveImageUrls, const QVariantList& heroTags)
{
    detach(AppNavigationExtensions::pushPhotoGallery(context, imageUrls, index, saveImageUrls,
                                                     heroTags),
           context, QStringLiteral("open the photo gallery"));
}

void attach(PelorandHtmlWidget* view)
{
    // The view is also the receiver, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(view, &PelorandHtmlWidget::linkTapped, view,
                     [view](const QString& href) { openLink(view, href); });
    QObject::connect(view, &PelorandHtmlWidget::openPhotoGalleryRequested, view,
                     [view](const QStringList& imageUrls, int index,
                            const QStringList& saveImageUrls, const QVariantList& heroTags) {
                         openPhotoGallery(view, imageUrls, index, saveImageUrls, heroTags);
                     });
}

} // namespace postContentNavigation
