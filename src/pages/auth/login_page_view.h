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
class WebLoginView;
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
    // The web view; null when the web login module could not be loaded, and the page says so.
    QWidget* webView() const { return m_webView; }

Q_SIGNALS:
    // The login is stored: close this page with the result true, or go to the thread list when
    // there is nothing to go back to.
    void loginSucceeded();

private:
    void applyStyle();
    void releaseWebView();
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
    std::unique_ptr<WebLoginView> m_view;
    QPointer<QWidget> m_webView;
    // Says that the web view cannot be shown; null when it is.
    QLabel* m_missingModule = nullptr;
    SnackBarHost* m_snackBars;
    QVariantAnimation* m_spinner;
};
