#pragma once

#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppSettingsViewModel;
class AuthSessionManager;
class WebLoginCookieManager;

// What the settings page shows beyond its bound controls (the account section, the summaries,
// the theme colour's name, the save folders) and its flows: opening the advanced settings after
// a question, editing a save folder, resetting every setting and logging out. It notifies when
// the settings or the session change. Questions go to the Confirmation and FolderQuestion the
// page hands in (its dialogs); a sentence for the user comes through messageRequested, never
// after disposal (the page closed).
class SettingsPageViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    struct MessageBadgeRefreshOption {
        int seconds = 0;
        QString label;
    };

    struct Question {
        QString title;
        QString message;
        QString cancelLabel;
        QString confirmLabel;

        bool operator==(const Question&) const = default;
    };
    // Asks the question; true when the user confirmed.
    using Confirmation = std::function<QCoro::Task<bool>(Question question)>;
    // Asks for a folder path with this title, starting from the current one; none when
    // cancelled, "" for the default folder.
    using FolderQuestion =
        std::function<QCoro::Task<std::optional<QString>>(QString title, QString initialPath)>;
    // The login web view's cookies, or null when the web engine never started in this run
    // (then it holds none).
    using WebCookieSource = std::function<WebLoginCookieManager*()>;

    enum class MediaKind { images, videos };

    static inline const QString loggedOutMessage = QStringLiteral("已退出登录。");
    static inline const QString webLogoutFallbackMessage =
        QStringLiteral("已清除应用会话，内嵌网页登录态可能仍需手动刷新。");
    static inline const Question advancedQuestion{QStringLiteral("打开高级设置"),
                                                  QStringLiteral("通常不需要手动修改这些设置。"),
                                                  QStringLiteral("取消"), QStringLiteral("继续")};
    static inline const Question logoutQuestion{
        QStringLiteral("退出登录"),
        QStringLiteral("这会清除应用保存的登录会话和内嵌网页登录 Cookie。"), QStringLiteral("取消"),
        QStringLiteral("退出登录")};

    SettingsPageViewModel(AppSettingsViewModel& settings, AuthSessionManager& session,
                          WebCookieSource webCookies, QObject* parent = nullptr);

    AppSettingsViewModel& settings() const { return m_settings; }

    // The five intervals of the badge refresh, in order.
    static const QList<MessageBadgeRefreshOption>& messageBadgeRefreshOptions();
    // The table's label for these seconds; else "关闭" below 1, whole minutes (rounded) from 60
    // on, otherwise the seconds.
    static QString messageBadgeRefreshSummary(int seconds);
    QString currentRefreshSummary() const;

    QString themeColorName() const;
    QString saveDestination(MediaKind kind) const;
    static QString saveFolderDialogTitle(MediaKind kind);
    // The account section shows while signed in.
    bool showsAccount() const;

    // Asks first; a yes, while this lives, asks for the advanced page.
    void openAdvancedSettings(Confirmation confirm);
    // Asks for the folder and stores the answer: blank, or a path that is not absolute, stores
    // none (the default download folder); cancelling changes nothing.
    void editSaveFolder(MediaKind kind, FolderQuestion ask);
    // Every setting back to its default, without asking.
    void resetAll();
    // Asks first; then clears the web view's cookies (when the web engine ever started) and
    // the program's login, and says how it went.
    void logout(Confirmation confirm);

Q_SIGNALS:
    void messageRequested(const QString& message);
    void advancedSettingsRequested();

private:
    QCoro::Task<> runOpenAdvanced(Confirmation confirm);
    QCoro::Task<> runEditSaveFolder(MediaKind kind, FolderQuestion ask);
    QCoro::Task<> runLogout(Confirmation confirm);

    AppSettingsViewModel& m_settings;
    QPointer<AuthSessionManager> m_session;
    WebCookieSource m_webCookies;
};
