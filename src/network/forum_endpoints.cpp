/*
 * Builds the set of hosts from one domain, reads and writes it as JSON, and decides which URLs
 * belong to the forum. At start-up fromEnvironment() picks either the production set or a file
 * passed through fromJson(), which derives the hosts first and then lays the file's own values
 * over them. The address builders and the host checks work from whichever set resulted.
 */
#include "network/forum_endpoints.h"

#include <QDebug>
#include <QFile>

// Leaves the proxy fields at their defaults, an empty host and port 0.
ForumEndpoints ForumEndpoints::forDomain(const QString& scheme, const QString& domain,
                                         const QUrl& appServiceBaseUrl)
{
    ForumEndpoints e;
    e.scheme = scheme;
    e.forumDomain = domain;
    e.forumWebHost = QStringLiteral("bbs.") + domain;
    e.userSpaceHost = QStringLiteral("my.") + domain;
    e.mobileWebHost = QStringLiteral("m.") + domain;
    e.passportHost = QStringLiteral("passport.") + domain;
    e.homeHost = QStringLiteral("www.") + domain;
    e.apiGatewayHost = QStringLiteral("api.") + domain;
    e.liteApiHost = QStringLiteral("lite-api.") + domain;
    e.gamesApiHost = QStringLiteral("games-api.") + domain;
    e.uploadSigningHost = QStringLiteral("upload.") + domain;
    e.objectStorageDomain = QStringLiteral("oss.") + domain;
    e.appServiceBaseUrl = appServiceBaseUrl;
    return e;
}

ForumEndpoints ForumEndpoints::production()
{
    return forDomain(QStringLiteral("https"), QStringLiteral("vizu.com"),
                     QUrl(QStringLiteral("https://api.pelorand.app")));
}

ForumEndpoints ForumEndpoints::fromJson(const Json& json)
{
    // A value that is not a string counts as missing and takes the fallback, so a wrong type
    // raises no error.
    const auto text = [&json](std::string_view key, const QString& fallback) {
        const Json& value = json::member(json, key);
        return value.is_string() ? json::toQString(value.get<std::string>()) : fallback;
    };
    const ForumEndpoints base = production();
    const QString scheme = text("scheme", base.scheme);
    const QString domain = text("forumDomain", base.forumDomain);
    const QUrl appService(text("appServiceBaseUrl", base.appServiceBaseUrl.toString()));
    // The derived hosts become the fallbacks below, so this must come before the single overrides:
    // with only forumDomain set to "example.test", forumWebHost becomes "bbs.example.test" and no
    // production host remains among the derived ones.
    ForumEndpoints e = forDomain(scheme, domain, appService);
    e.forumWebHost = text("forumWebHost", e.forumWebHost);
    e.userSpaceHost = text("userSpaceHost", e.userSpaceHost);
    e.mobileWebHost = text("mobileWebHost", e.mobileWebHost);
    e.passportHost = text("passportHost", e.passportHost);
    e.homeHost = text("homeHost", e.homeHost);
    e.apiGatewayHost = text("apiGatewayHost", e.apiGatewayHost);
    e.liteApiHost = text("liteApiHost", e.liteApiHost);
    e.gamesApiHost = text("gamesApiHost", e.gamesApiHost);
    e.uploadSigningHost = text("uploadSigningHost", e.uploadSigningHost);
    e.objectStorageDomain = text("objectStorageDomain", e.objectStorageDomain);
    e.proxyHost = text("proxyHost", QString());
    const Json& port = json::member(json, "proxyPort");
    // The range is checked on the wide value, before the narrowing cast: 70000 would otherwise
    // wrap to 4464. A negative, fractional or too large port is ignored and proxyPort stays 0.
    if (port.is_number_unsigned() && port.get<quint64>() <= 65535) {
        e.proxyPort = static_cast<quint16>(port.get<quint64>());
    }
    return e;
}

// Writes the keys that fromJson() reads, so a new field has to be added to both. Derived hosts are
// written out in full, and on reading they win over what forumDomain would give.
Json ForumEndpoints::toJson() const
{
    Json json = Json::object();
    json["scheme"] = scheme.toStdString();
    json["forumDomain"] = forumDomain.toStdString();
    json["forumWebHost"] = forumWebHost.toStdString();
    json["userSpaceHost"] = userSpaceHost.toStdString();
    json["mobileWebHost"] = mobileWebHost.toStdString();
    json["passportHost"] = passportHost.toStdString();
    json["homeHost"] = homeHost.toStdString();
    json["apiGatewayHost"] = apiGatewayHost.toStdString();
    json["liteApiHost"] = liteApiHost.toStdString();
    json["gamesApiHost"] = gamesApiHost.toStdString();
    json["uploadSigningHost"] = uploadSigningHost.toStdString();
    json["objectStorageDomain"] = objectStorageDomain.toStdString();
    json["appServiceBaseUrl"] = appServiceBaseUrl.toString().toStdString();
    json["proxyHost"] = proxyHost.toStdString();
    json["proxyPort"] = proxyPort;
    return json;
}

Result<ForumEndpoints> ForumEndpoints::fromEnvironment()
{
    const QString path = qEnvironmentVariable(environmentVariable);
    // A variable set to an empty string counts as unset.
    if (path.isEmpty()) {
        return Result<ForumEndpoints>::success(production());
    }
    // Named but unusable: never fall back to the real forum.
    const auto refuse = [&path](const QString& reason) {
        return Result<ForumEndpoints>::failure(
            QStringLiteral("无法使用接口配置文件“%1”：%2。").arg(path, reason));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(QStringLiteral("无法读取（%1）").arg(file.errorString()));
    }
    // Asking for one byte more than the limit shows an oversized file without loading it all:
    // 65536 bytes pass, while a longer file yields 65537 and is refused.
    const QByteArray text = file.read(maxEndpointsFileBytes + 1);
    if (text.size() > maxEndpointsFileBytes) {
        return refuse(QStringLiteral("文件过大"));
    }
    const Json json = json::tryParse(text);
    // A file holding valid JSON of another kind, such as an array, is refused here as well.
    if (!json.is_object()) {
        return refuse(QStringLiteral("不是 JSON 对象"));
    }
    return Result<ForumEndpoints>::success(fromJson(json));
}

QString ForumEndpoints::origin(const QString& host) const
{
    return scheme + QStringLiteral("://") + host;
}

QUrl ForumEndpoints::url(const QString& host, const QString& pathAndQuery) const
{
    // The two strings are joined as they are, so without its leading "/" the path would run into
    // the host name.
    return QUrl(origin(host) + pathAndQuery);
}

bool ForumEndpoints::isForumHost(const QString& host) const
{
    const QString h = host.toLower();
    const QString domain = forumDomain.toLower();
    // The dot before the domain keeps lookalikes out: for "example.test", "bbs.example.test"
    // matches and "notexample.test" does not. An empty domain matches nothing; without that check
    // an empty host would equal it.
    return !domain.isEmpty() && (h == domain || h.endsWith(QLatin1Char('.') + domain));
}

bool ForumEndpoints::isForumUrl(const QUrl& url) const
{
    // AuthInterceptor attaches the session's cookies on this answer, so loosening it widens where
    // they are sent.
    return url.isValid() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0 &&
           isForumHost(url.host());
}
