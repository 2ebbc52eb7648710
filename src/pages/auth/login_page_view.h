#pragma once

#include "widgets/common/page_scaffold.h"

#include <QPointer>
#include <QUrl>

#include <memory>

class AppContext;
class LinearProgressIndicator;
class QLabel;
class QPushButton;
class QVariantAnimation;
class SnackBarHost;
class WebLoginController;
class WebLoginHelper;
class WebLoginProfile;
struct ForumEndpoints;

// The "/login" page: the forum's own login page in a web view, with the hint card, its status
// line and the synchronise, reload and restart buttons. After a successful login it asks to be
// closed with the result true (loginSucceeded); leaving it by the back button gives no result.
class LoginPageView final : public PageScaffold {
    Q_OBJECT

public:
    explicit LoginPageView(AppContext& context, QWidget* parent = nullptr);
    ~LoginPageView() override;

    // The passport site's login page.
    static QUrl loginUri(const ForumEndpoints& endpoints);

    WebLoginController& controller() { return *m_controller; }
    // The web login helper that shows the login page in its own window; null before it starts
    // (on the first turn of the event loop) and after the page has let it go.
    WebLoginHelper* helper() const { return m_helper.get(); }

    // Said in the web view's place while the helper shows the login page, and when it cannot.
    static inline const QString helperRunningText =
        QStringLiteral("登录页已在单独的窗口中打开，请在该窗口中完成登录。");
    static inline const QString helperClosedText =
        QStringLiteral("登录窗口已关闭，请点击“重试”重新打开登录页。");
    static inline const QString helperFailedText =
        QStringLiteral("网页登录组件意外退出，请点击“重试”重新打开登录页。");
    static inline const QString helperMissingText =
        QStringLiteral("无法启动网页登录组件，请确认程序安装完整后重试。");

Q_SIGNALS:
    // The login is stored: close this page with the result true, or go to the thread list when
    // there is nothing to go back to.
    void loginSucceeded();

private:
    void applyStyle();
    void releaseWebView();
    void startHelper();
    void updateHelperState();
    void updateButtons();
    void updateProgress();
    void updateSpinner();

    WebLoginController* m_controller;
    QWidget* m_card;
    QLabel* m_hint;
    QLabel* m_status;
    QPushButton* m_syncButton;
    QPushButton* m_reloadButton;
    QPushButton* m_restartButton;
    LinearProgressIndicator* m_progress;
    WebLoginProfile* m_profile;
    std::unique_ptr<WebLoginHelper> m_helper;
    QWidget* m_webFrame;
    // What the helper's window is doing, and the retry when it is gone.
    QLabel* m_helperState;
    QPushButton* m_retryButton;
    SnackBarHost* m_snackBars;
    QVariantAnimation* m_spinner;
};
