#pragma once

#include "utils/json.h"
#include "utils/result.h"

#include <QString>
#include <QUrl>

// Every host the program talks to, in one place. Nothing else spells a host or a scheme.
struct ForumEndpoints {
    QString scheme;
    QString forumDomain;
    QString forumWebHost;
    QString userSpaceHost;
    QString mobileWebHost;
    QString passportHost;
    QString homeHost;
    QString apiGatewayHost;
    QString liteApiHost;
    QString gamesApiHost;
    QString uploadSigningHost;
    QString objectStorageDomain;
    // The program's own web service lives outside the forum domain.
    QUrl appServiceBaseUrl;
    // Development and demo only: send all traffic through this HTTP proxy.
    QString proxyHost;
    quint16 proxyPort = 0;

    static ForumEndpoints production();
    // Hosts derived from one domain, as production names them.
    static ForumEndpoints forDomain(const QString& scheme, const QString& domain,
                                    const QUrl& appServiceBaseUrl);
    // Keys as the field names; missing keys are derived from "forumDomain".
    static ForumEndpoints fromJson(const Json& json);
    Json toJson() const;

    // The endpoints file named by PELORAND_ENDPOINTS_FILE when set, else production. A named
    // file that cannot be read, is too large or holds no JSON object is a failure with a
    // Chinese message: the program then refuses to start rather than reach the real forum.
    static Result<ForumEndpoints> fromEnvironment();
    static constexpr const char* environmentVariable = "PELORAND_ENDPOINTS_FILE";
    static constexpr qint64 maxEndpointsFileBytes = 64 * 1024;

    // "<scheme>://<host>"
    QString origin(const QString& host) const;
    // A URL on a host of the forum; pathAndQuery starts with "/".
    QUrl url(const QString& host, const QString& pathAndQuery) const;

    // The forum domain itself or one of its sub-hosts.
    bool isForumHost(const QString& host) const;
    // A forum host reached over the configured scheme.
    bool isForumUrl(const QUrl& url) const;

    bool operator==(const ForumEndpoints& other) const = default;
};
