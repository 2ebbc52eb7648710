#pragma once

#include "navigation/app_routes.h"
#include "navigation/mention_tab.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

class QWidget;

// The navigation every page uses: locations come from AppRoutes, the router is the one the
// context widget is shown in. Without a router, pushes answer nothing at once and the other
// operations do nothing; invalid arguments log one line and navigate nowhere.
class AppNavigationExtensions {
public:
    // True after a successful login.
    static QCoro::Task<bool> pushLogin(QWidget* context);
    // A page that closes with a ThreadDetailBlockedNavigationResult has its message shown
    // here, and answers nothing.
    static QCoro::Task<QVariant> pushThreadDetail(QWidget* context, QString tid, int page = 1,
                                                  std::optional<QString> targetPid = std::nullopt);
    static void replaceThreadDetail(QWidget* context, const QString& tid, int page,
                                    const std::optional<QString>& onlyEuid,
                                    const std::optional<QString>& onlyPuid);
    // Asks for a login first while signed out. Exactly one of the ids must be given.
    static QCoro::Task<QVariant> pushUserHome(QWidget* context, UserHomeIdentityOptions ids);
    static QCoro::Task<QVariant>
    pushPrivateMessageDetail(QWidget* context, qint64 puid,
                             std::optional<QString> title = std::nullopt,
                             std::optional<QString> avatar = std::nullopt);
    static void replaceMessages(QWidget* context, MentionTab tab);
    static QCoro::Task<QVariant>
    pushPhotoGallery(QWidget* context, QStringList imageUrls, int initialIndex,
                     std::optional<QStringList> saveImageUrls = std::nullopt,
                     std::optional<QVariantList> heroTags = std::nullopt);
    static QCoro::Task<QVariant> pushCreateThread(QWidget* context);
    static QCoro::Task<QVariant> pushEditThreadComposer(QWidget* context, QString tid);
    static QCoro::Task<QVariant> pushSettings(QWidget* context);
    static QCoro::Task<QVariant> pushAdvancedSettings(QWidget* context);
    static QCoro::Task<QVariant> pushAbout(QWidget* context);
    static QCoro::Task<QVariant> pushThemeColors(QWidget* context);
    static QCoro::Task<QVariant> pushFavorites(QWidget* context);
    static QCoro::Task<QVariant> pushFollowers(QWidget* context);

    static void goThreadList(QWidget* context);
    // The calling page leaves with the result when there is a page under it, else the thread
    // list replaces the stack. A page that is not on top stays where it is.
    static void popOrGoThreadList(QWidget* context, const QVariant& result = QVariant());
    // The same with the private-message tab of the messages page as the fallback.
    static void popOrGoMessages(QWidget* context);
    static std::optional<QUrl> currentRouterUri(const QWidget* context);

private:
    static void popOrGo(QWidget* context, const QString& fallback, const QVariant& result);
    static QCoro::Task<QVariant> pushLocation(QWidget* context, QString location,
                                              QVariant extra = QVariant());
};
