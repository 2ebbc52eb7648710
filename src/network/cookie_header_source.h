#pragma once

#include <QString>
#include <QUrl>

// Answers the Cookie header of the current session for a URL (empty when there is none).
class CookieHeaderSource {
public:
    virtual ~CookieHeaderSource() = default;
    virtual QString getCookieHeaderForUriSync(const QUrl& url) const = 0;
};
