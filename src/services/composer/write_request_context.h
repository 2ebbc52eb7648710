#pragma once

#include "auth/auth_cookie_jar.h"
#include "network/http_headers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AuthSessionManager;
class BbsCommunityCookieBootstrapService;
struct ForumEndpoints;

// The login cookies and the request token that every write to the forum web site carries (new
// threads, edits, replies, picture uploads).
struct WriteRequestContext {
    QString cookieHeader;
    QString csrfToken;

    // The sentences a write fails with, in the caller's words.
    struct Messages {
        QString missingCookie;
        QString missingLoginToken = QStringLiteral("当前登录态缺少 csrfToken，请重新登录后再试。");
        QString missingSessionToken = QStringLiteral("当前会话缺少 csrfToken，请重新登录后再试。");
    };
    // Throws the caller's exception carrying the sentence.
    using Fail = std::function<void(const QString& message)>;

    // For a login session: the stored cookies; when they hold no "csrfToken", the forum web
    // site's root is fetched once with them, and the cookies it adds are stored as the login
    // only when they bring the token. The cookie header is the one for the URL (all the
    // cookies when none matches). Other sessions read the token from their cookie header.
    static QCoro::Task<WriteRequestContext> prepare(AuthSessionManager& session,
                                                    BbsCommunityCookieBootstrapService& bootstrap,
                                                    QUrl url, Messages messages, Fail fail);

    // The trimmed value of the first entry named exactly "csrfToken" whose value is not blank.
    static std::optional<QString> findCookieValueInJar(const AuthCookieJar& jar);
    // The first non-blank "csrfToken" value of a Cookie header.
    static std::optional<QString> extractCookieValueFromHeader(const QString& header);

    // The headers of a JSON write, in the order the forum web site's own pages send them.
    HttpHeaders jsonWriteHeaders(const ForumEndpoints& endpoints, const QUrl& referer) const;
};
