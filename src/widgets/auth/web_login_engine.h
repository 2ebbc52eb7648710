#pragma once

#include <QNetworkCookie>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QObject;
class QWidget;
class WebLoginBrowser;
class WebLoginBrowserEvents;

// The web engine is big and starts graphics: it lives in a module of its own that the program
// loads when a login page first opens. These interfaces are all the program and the module
// share; the module uses nothing else of the program.

// One login web view. Deleting it deletes its widget and its page.
class WebLoginView {
public:
    virtual ~WebLoginView() = default;

    virtual QWidget* widget() = 0;
    virtual WebLoginBrowser& browser() = 0;
};

// The run's one browser profile: off the record, with the given user agent and proxy.
class WebLoginEngine {
public:
    struct Options {
        QString userAgent;
        // Chromium switches that send the web view through the development proxy; may be empty.
        QString proxySwitches;
        // The profile's cookie store changes.
        std::function<void(const QNetworkCookie&)> cookieAdded;
        std::function<void(const QNetworkCookie&)> cookieRemoved;
    };

    // Deletes the pages still open before the profile.
    virtual ~WebLoginEngine() = default;

    // A view showing a page whose events go to `events` for as long as `guard` lives.
    virtual std::unique_ptr<WebLoginView> createView(WebLoginBrowserEvents& events, QObject* guard,
                                                     QWidget* parent) = 0;
    virtual void deleteAllCookies() = 0;
};

// The module's entry point, found through QPluginLoader.
class WebLoginEngineFactory {
public:
    virtual ~WebLoginEngineFactory() = default;

    // Starts the web engine.
    virtual std::unique_ptr<WebLoginEngine> createEngine(WebLoginEngine::Options options) = 0;
};

#define PELORAND_WEB_LOGIN_ENGINE_IID "org.pelorand.WebLoginEngineFactory/1"
Q_DECLARE_INTERFACE(WebLoginEngineFactory, PELORAND_WEB_LOGIN_ENGINE_IID)
