/*
 * Backs the settings page with text worked out from the live settings and session, and with flows
 * that ask the user before acting. The text getters keep no copy, so a view only has to read them
 * again after a notification. A flow with a question takes its callback, starts a private
 * coroutine and detaches it; the coroutine waits for the answer, then checks that this object
 * still exists and is not disposed. Resetting asks nothing and detaches the settings object's own
 * task.
 */
#include "viewModels/settings/settings_page_view_model.h"

#include "auth/auth_session_manager.h"
#include "auth/web_login_cookie_store.h"
#include "services/media/media_save_service.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/settings/theme_colors_view_model.h"

#include <QDebug>
#include <QDir>

#include <cmath>

SettingsPageViewModel::SettingsPageViewModel(AppSettingsViewModel& settings,
                                             AuthSessionManager& session,
                                             WebCookieSource webCookies, QObject* parent)
    : ChangeNotifier(parent)
    , m_settings(settings)
    , m_session(&session)
    , m_webCookies(std::move(webCookies))
{
    // Both sources feed the same notification, so a view refreshes on a session change as well as
    // on a changed setting. With this object as the receiver, Qt drops the connections when it is
    // destroyed.
    connect(&settings, &ChangeNotifier::changed, this, &SettingsPageViewModel::notifyListeners);
    connect(&session, &ChangeNotifier::changed, this, &SettingsPageViewModel::notifyListeners);
}

const QList<SettingsPageViewModel::MessageBadgeRefreshOption>&
SettingsPageViewModel::messageBadgeRefreshOptions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<MessageBadgeRefreshOption> options = {
        {0, QStringLiteral("关闭")},      {30, QStringLiteral("30 秒")},
        {60, QStringLiteral("1 分钟")},   {300, QStringLiteral("5 分钟")},
        {900, QStringLiteral("15 分钟")},
    };
    return options;
}

// The table wins over the computed text. Outside it, 45 gives "45 秒", 90 gives 90 / 60.0 = 1.5 and
// so "2 分钟", and -5 gives "关闭".
QString SettingsPageViewModel::messageBadgeRefreshSummary(int seconds)
{
    for (const MessageBadgeRefreshOption& option : messageBadgeRefreshOptions()) {
        if (option.seconds == seconds) {
            return option.label;
        }
    }
    if (seconds < 1) {
        return QStringLiteral("关闭");
    }
    if (seconds > 59) {
        // Divided by 60.0 because integer division would cut 90 seconds down to 1 minute before
        // the rounding.
        return QString::number(std::lround(seconds / 60.0)) + QStringLiteral(" 分钟");
    }
    return QString::number(seconds) + QStringLiteral(" 秒");
}

QString SettingsPageViewModel::currentRefreshSummary() const
{
    return messageBadgeRefreshSummary(
        m_settings.settings().unreadMessageBadgeRefreshIntervalSeconds());
}

QString SettingsPageViewModel::themeColorName() const
{
    return ThemeColorsViewModel::themeColorName(m_settings.settings().seedColorValue());
}

QString SettingsPageViewModel::saveDestination(MediaKind kind) const
{
    const AppSettings& current = m_settings.settings();
    return mediaSaveService::describeMediaSaveDestination(kind == MediaKind::images
                                                              ? current.imageSaveDirectoryPath()
                                                              : current.videoSaveDirectoryPath());
}

QString SettingsPageViewModel::saveFolderDialogTitle(MediaKind kind)
{
    return kind == MediaKind::images ? QStringLiteral("图片默认保存位置")
                                     : QStringLiteral("视频默认保存位置");
}

// The QPointer turns null when the session manager is destroyed, and the account section then
// hides.
bool SettingsPageViewModel::showsAccount() const
{
    return m_session && m_session->isLoggedIn();
}

void SettingsPageViewModel::openAdvancedSettings(Confirmation confirm)
{
    detach(runOpenAdvanced(std::move(confirm)), this, QStringLiteral("open the advanced settings"));
}

// The callback is taken by value so that it lives in this coroutine's frame for as long as the
// question is open.
QCoro::Task<> SettingsPageViewModel::runOpenAdvanced(Confirmation confirm)
{
    QPointer<SettingsPageViewModel> guard(this);
    const bool yes = co_await confirm(advancedQuestion);
    // guard is tested before isDisposed(), because that call needs an object that still exists.
    if (yes && guard && !isDisposed()) {
        Q_EMIT advancedSettingsRequested();
    }
}

void SettingsPageViewModel::editSaveFolder(MediaKind kind, FolderQuestion ask)
{
    detach(runEditSaveFolder(kind, std::move(ask)), this, QStringLiteral("change a save folder"));
}

QCoro::Task<> SettingsPageViewModel::runEditSaveFolder(MediaKind kind, FolderQuestion ask)
{
    QPointer<SettingsPageViewModel> guard(this);
    const AppSettings& current = m_settings.settings();
    const std::optional<QString> stored = kind == MediaKind::images
                                              ? current.imageSaveDirectoryPath()
                                              : current.videoSaveDirectoryPath();
    const QString title = saveFolderDialogTitle(kind);
    const QString initial = stored.value_or(QString());
    const std::optional<QString> answer = co_await ask(title, initial);
    // No answer means cancelled and leaves the setting alone; an empty string is an answer and
    // goes on.
    if (!answer || !guard || isDisposed()) {
        co_return;
    }
    // A relative folder would be taken from wherever the program was started: the default
    // download folder is where the user can find the file.
    std::optional<QString> folder = *answer;
    // Trimmed for the test only, since a leading space would make an absolute path look relative.
    // "pics" becomes none, while an absolute or blank answer is passed on as typed.
    const QString trimmedFolder = text::trimmed(*answer);
    if (!trimmedFolder.isEmpty() && !QDir::isAbsolutePath(trimmedFolder)) {
        folder = std::nullopt;
    }
    if (kind == MediaKind::images) {
        co_await m_settings.updateImageSaveDirectoryPath(folder);
    } else {
        co_await m_settings.updateVideoSaveDirectoryPath(folder);
    }
}

void SettingsPageViewModel::resetAll()
{
    // No notification is needed here: the reset is announced through changed(), which the
    // constructor forwards.
    detach(m_settings.reset(), this, QStringLiteral("reset the settings"));
}

void SettingsPageViewModel::logout(Confirmation confirm)
{
    detach(runLogout(std::move(confirm)), this, QStringLiteral("log out"));
}

// Once confirmed, the logout goes on even if the page closes; guard then only decides whether a
// message is sent. That is why the session and the cookie source are copied into locals instead of
// being read from members after a wait.
QCoro::Task<> SettingsPageViewModel::runLogout(Confirmation confirm)
{
    QPointer<SettingsPageViewModel> guard(this);
    QPointer<AuthSessionManager> session = m_session;
    const WebCookieSource webCookies = m_webCookies;
    if (!co_await confirm(logoutQuestion) || !guard || isDisposed() || !session) {
        co_return;
    }
    // C++ does not allow co_await inside a catch handler, so the handler only records the failure
    // and the fallback runs after it.
    bool cleared = true;
    try {
        // A web engine that never started holds no cookies: starting it only to empty it would
        // cost a second and hundreds of megabytes.
        if (WebLoginCookieManager* manager = webCookies ? webCookies() : nullptr) {
            WebLoginCookieStore store(*manager, session->endpoints());
            co_await store.clearAllCookies();
        }
        // The session manager may have gone while the cookies were being cleared; nothing more is
        // cleared or reported then.
        if (!session) {
            co_return;
        }
        co_await session->clearLoginCookies();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Failed to clear the login cookies:" << error.what();
        cleared = false;
    }
    if (!cleared) {
        if (session) {
            // A failure with the web view's cookies must not leave the user signed in to the
            // program, so the login is cleared here too. An error from this call is not caught and
            // ends the task.
            co_await session->clearLoginCookies();
        }
        if (guard && !isDisposed()) {
            Q_EMIT messageRequested(webLogoutFallbackMessage);
        }
        co_return;
    }
    if (guard && !isDisposed()) {
        Q_EMIT messageRequested(loggedOutMessage);
    }
}
