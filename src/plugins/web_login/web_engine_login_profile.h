#pragma once

#include "widgets/auth/web_login_engine.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWebEnginePage;
class QWebEngineProfile;

// The login web view's browser profile on Qt WebEngine: off the record, with the program's
// user agent, unknown URL schemes refused and, in development, the forum's proxy. Its cookie
// store's changes go to the options' callbacks.
class WebEngineLoginProfile final : public QObject, public WebLoginEngine {
    Q_OBJECT

public:
    explicit WebEngineLoginProfile(Options options);
    ~WebEngineLoginProfile() override;

    std::unique_ptr<WebLoginView> createView(WebLoginBrowserEvents& events, QObject* guard,
                                             QWidget* parent) override;
    void deleteAllCookies() override;

private:
    Options m_options;
    QWebEngineProfile* m_profile;
    QList<QPointer<QWebEnginePage>> m_pages;
};
