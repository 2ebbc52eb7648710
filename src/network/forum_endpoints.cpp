#include "network/forum_endpoints.h"

#include <QDebug>
#include <QFile>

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
    const auto text = [&json](std::string_view key, const QString& fallback) {
        const Json& value = json::member(json, key);
        return value.is_string() ? json::toQString(value.get<std::string>()) : fallback;
    };
    const ForumEndpoints base = production();
    const QString scheme = text("scheme", base.scheme);
    const QString domain = text("forumDomain", base.forumDomain);
    const QUrl appService(text("appServiceBaseUrl", base.appServiceBaseUrl.toString()));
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
    if (port.is_number_unsigned() && port.get<quint64>() <= 65535) {
        e.proxyPort = static_cast<quint16>(port.get<quint64>());
    }
    return e;
}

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

ForumEndpoints ForumEndpoints::fromEnvironment()
{
    const QString path = qEnvironmentVariable(environmentVariable);
    if (path.isEmpty()) {
        return production();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Failed to read the endpoints file:" << file.errorString();
        return production();
    }
    const Json json = json::tryParse(file.readAll());
    if (!json.is_object()) {
        qWarning().noquote() << "Failed to read the endpoints file: not a JSON object";
        return production();
    }
    return fromJson(json);
}

QString ForumEndpoints::origin(const QString& host) const
{
    return scheme + QStringLiteral("://") + host;
}

QUrl ForumEndpoints::url(const QString& host, const QString& pathAndQuery) const
{
    return QUrl(origin(host) + pathAndQuery);
}

bool ForumEndpoints::isForumHost(const QString& host) const
{
    const QString h = host.toLower();
    const QString domain = forumDomain.toLower();
    return !domain.isEmpty() && (h == domain || h.endsWith(QLatin1Char('.') + domain));
}

bool ForumEndpoints::isForumUrl(const QUrl& url) const
{
    return url.isValid() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0 &&
           isForumHost(url.host());
}
