/*
 * Gives widgets one call for each page they can open, replace or close, and turns the arguments
 * into a router location. The push functions return a task that delivers the page's result once
 * the router's push completes, and an invalid QVariant when there is no router or no location can
 * be built. Most of them end in pushLocation. Because a widget can be destroyed during such a
 * wait, code that uses it after a co_await goes through a QPointer. The replace and go functions
 * return at once and do nothing without a router.
 */
#include "navigation/app_navigation_extensions.h"

#include "auth/auth_session_manager.h"
#include "navigation/auth_navigation_guard.h"
#include "navigation/models/photo_gallery_route_data.h"
#include "navigation/thread_detail_blocked_navigation_result.h"
#include "router/router.h"
#include "utils/app_context.h"
#include "widgets/common/snack_bar_host.h"

#include <QPointer>
#include <QWidget>

// Takes location and extra by value because a coroutine can outlive its caller's arguments;
// references could dangle after the first suspension. A QCoro task starts running at the call, so
// context is used here before anything is awaited.
QCoro::Task<QVariant> AppNavigationExtensions::pushLocation(QWidget* context, QString location,
                                                            QVariant extra)
{
    Router* router = Router::of(context);
    if (!router) {
        co_return QVariant();
    }
    auto pushing = router->push(std::move(location), std::move(extra));
    co_return co_await std::move(pushing);
}

QCoro::Task<bool> AppNavigationExtensions::pushLogin(QWidget* context)
{
    auto pushing = pushLocation(context, QStringLiteral("/login"));
    const QVariant result = co_await std::move(pushing);
    // The type check matters because QVariant converts freely: the text "true" would also give
    // toBool() true. A login page closed without a result gives false.
    co_return result.metaType() == QMetaType::fromType<bool>() && result.toBool();
}

// A tid for which no location can be built gives an invalid QVariant, and nothing is pushed.
QCoro::Task<QVariant> AppNavigationExtensions::pushThreadDetail(QWidget* context, QString tid,
                                                                int page,
                                                                std::optional<QString> targetPid)
{
    if (!Router::of(context)) {
        co_return QVariant();
    }
    ThreadDetailLocationOptions options;
    options.page = page;
    options.targetPid = std::move(targetPid);
    const std::optional<QString> location = AppRoutes::threadDetailLocation(tid, options);
    if (!location) {
        co_return QVariant();
    }
    // The wait lasts as long as the pushed page's result takes, and the calling widget may be
    // deleted meanwhile; the QPointer then becomes null.
    QPointer<QWidget> guard(context);
    auto pushing = pushLocation(context, *location);
    const QVariant result = co_await std::move(pushing);
    // A blocked thread reports back through its result type. The message is shown on the calling
    // page, if that is still there and visible, and the result is swallowed, so callers see only
    // an invalid QVariant.
    if (result.metaType() == QMetaType::fromType<ThreadDetailBlockedNavigationResult>()) {
        if (guard && guard->isVisible()) {
            if (SnackBarHost* host = SnackBarHost::of(guard)) {
                host->hideCurrentSnackBar();
                showFloatingSnackBarWithMessenger(
                    host, result.value<ThreadDetailBlockedNavigationResult>().message);
            }
        }
        co_return QVariant();
    }
    co_return result;
}

// Not a coroutine, so reference parameters are fine here. If no location can be built, the current
// page stays.
void AppNavigationExtensions::replaceThreadDetail(QWidget* context, const QString& tid, int page,
                                                  const std::optional<QString>& onlyEuid,
                                                  const std::optional<QString>& onlyPuid)
{
    Router* router = Router::of(context);
    if (!router) {
        return;
    }
    ThreadDetailLocationOptions options;
    options.page = page;
    options.onlyEuid = onlyEuid;
    options.onlyPuid = onlyPuid;
    if (const auto location = AppRoutes::threadDetailLocation(tid, options)) {
        router->replace(*location);
    }
}

// Opens a user's page only after an access check. The location is built first, so unusable ids end
// the call before the user could be asked anything, and the widget is checked again after the
// wait.
QCoro::Task<QVariant> AppNavigationExtensions::pushUserHome(QWidget* context,
                                                            UserHomeIdentityOptions ids)
{
    Router* router = Router::of(context);
    if (!router) {
        co_return QVariant();
    }
    const std::optional<QString> location = AppRoutes::userHomeLocation(std::nullopt, ids);
    if (!location) {
        co_return QVariant();
    }
    const AuthSessionManager* session =
        router->appContext() ? router->appContext()->tryRead<AuthSessionManager>() : nullptr;
    // A missing session manager counts as signed out.
    const bool signedIn = session && session->isLoggedIn();
    QPointer<QWidget> guard(context);
    auto checking =
        AuthNavigationGuard::checkAccess(context, signedIn, AuthGuardPolicy::userHome());
    const AuthGuardDecision decision = co_await std::move(checking);
    // From here on only guard may be used, since context could point to a deleted widget.
    if (!guard) {
        co_return QVariant();
    }
    switch (decision) {
    case AuthGuardDecision::allow: {
        auto pushing = pushLocation(guard, *location);
        co_return co_await std::move(pushing);
    }
    // The login's outcome is not used: the user home does not open afterwards, and the caller gets
    // an invalid QVariant even after a successful login.
    case AuthGuardDecision::goToLogin: {
        auto login = pushLogin(guard);
        co_await std::move(login);
        co_return QVariant();
    }
    case AuthGuardDecision::stay:
        break;
    }
    co_return QVariant();
}

QCoro::Task<QVariant> AppNavigationExtensions::pushPrivateMessageDetail(
    QWidget* context, qint64 puid, std::optional<QString> title, std::optional<QString> avatar)
{
    auto pushing =
        pushLocation(context, AppRoutes::privateMessageDetailLocation(puid, title, avatar));
    co_return co_await std::move(pushing);
}

void AppNavigationExtensions::replaceMessages(QWidget* context, MentionTab tab)
{
    if (Router* router = Router::of(context)) {
        router->replace(AppRoutes::messagesLocation(tab));
    }
}

// The pictures travel in the route's extra data, not in the location, so "/gallery" by itself does
// not say what to show.
QCoro::Task<QVariant>
AppNavigationExtensions::pushPhotoGallery(QWidget* context, QStringList imageUrls, int initialIndex,
                                          std::optional<QStringList> saveImageUrls,
                                          std::optional<QVariantList> heroTags)
{
    PhotoGalleryRouteData data;
    data.imageUrls = std::move(imageUrls);
    data.saveImageUrls = std::move(saveImageUrls);
    data.initialIndex = initialIndex;
    data.heroTags = std::move(heroTags);
    auto pushing = pushLocation(context, QStringLiteral("/gallery"), data.toExtra());
    co_return co_await std::move(pushing);
}

// A plain function that hands on pushLocation's task, with no coroutine frame of its own; the
// simple pushes below work the same way.
QCoro::Task<QVariant> AppNavigationExtensions::pushCreateThread(QWidget* context)
{
    return pushLocation(context, QStringLiteral("/compose/thread"));
}

// The tid is needed only until the location text is built, which happens before the push starts.
QCoro::Task<QVariant> AppNavigationExtensions::pushEditThreadComposer(QWidget* context, QString tid)
{
    return pushLocation(context, AppRoutes::editThreadLocation(tid));
}

QCoro::Task<QVariant> AppNavigationExtensions::pushSettings(QWidget* context)
{
    return pushLocation(context, QStringLiteral("/me/settings"));
}

QCoro::Task<QVariant> AppNavigationExtensions::pushAdvancedSettings(QWidget* context)
{
    return pushLocation(context, QStringLiteral("/me/settings/advanced"));
}

QCoro::Task<QVariant> AppNavigationExtensions::pushAbout(QWidget* context)
{
    return pushLocation(context, QStringLiteral("/me/settings/about"));
}

QCoro::Task<QVariant> AppNavigationExtensions::pushThemeColors(QWidget* context)
{
    return pushLocation(context, QStringLiteral("/me/settings/theme-colors"));
}

QCoro::Task<QVariant> AppNavigationExtensions::pushFavorites(QWidget* context)
{
    return pushLocation(context, QStringLiteral("/me/favorites"));
}

QCoro::Task<QVariant> AppNavigationExtensions::pushFollowers(QWidget* context)
{
    return pushLocation(context, QStringLiteral("/me/followers"));
}

void AppNavigationExtensions::goThreadList(QWidget* context)
{
    if (Router* router = Router::of(context)) {
        router->go(QStringLiteral("/"));
    }
}

// Closes the page that context belongs to and hands result to popPage. When popPage returns false,
// the fallback location opens instead and result is dropped.
void AppNavigationExtensions::popOrGo(QWidget* context, const QString& fallback,
                                      const QVariant& result)
{
    Router* router = Router::of(context);
    // A late call from a page that something else now covers must not close that other page.
    if (!router || !router->isTopPage(context)) {
        return;
    }
    if (!router->popPage(context, result)) {
        router->go(fallback);
    }
}

void AppNavigationExtensions::popOrGoThreadList(QWidget* context, const QVariant& result)
{
    popOrGo(context, QStringLiteral("/"), result);
}

// Closes without a result; the fallback is the messages page on its private message tab.
void AppNavigationExtensions::popOrGoMessages(QWidget* context)
{
    popOrGo(context, AppRoutes::messagesLocation(MentionTab::privateMessage), QVariant());
}

// Gives a snapshot that does not follow later navigation, or no value without a router.
std::optional<QUrl> AppNavigationExtensions::currentRouterUri(const QWidget* context)
{
    if (Router* router = Router::of(context)) {
        return QUrl(router->currentLocation());
    }
    return std::nullopt;
}
