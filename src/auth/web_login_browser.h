#pragma once

#include <QUrl>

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
