#pragma once

#include <QUrl>

#include <optional>

// What the login flow asks of the embedded web view.
class WebLoginBrowser {
public:
    virtual ~WebLoginBrowser() = default;

    virtual void load(const QUrl& url) = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    // Drops the web view's HTTP cache.
    virtual void clearCache() = 0;
};

// What the embedded web view tells the login flow. The web view lives in a module of its own,
// so it reaches the flow only through this interface.
class WebLoginBrowserEvents {
public:
    virtual ~WebLoginBrowserEvents() = default;

    virtual void onLoadStarted(const QUrl& url) = 0;
    virtual void onLoadStopped(const QUrl& url) = 0;
    virtual void onLoadProgress(int percent) = 0;
    virtual void onHistoryChanged(const QUrl& url) = 0;
    virtual void onResourceLoaded(const QUrl& url) = 0;
    virtual void onWindowCloseRequested() = 0;
    // The page asked for a new window; it is opened in the one web view instead.
    virtual void onNewWindowRequested(const QUrl& url) = 0;
    virtual void onLoadError() = 0;
    virtual void onHttpError(std::optional<int> statusCode) = 0;
    // Answers whether the web view may follow the navigation.
    virtual bool onNavigationRequested(const QUrl& url, bool isMainFrame) = 0;
};
