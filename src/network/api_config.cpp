/*
 * Builds API addresses as origin, leading segment, version and path, with the three public
 * builders differing only in host and leading segment. The version is looked up at each build, so
 * an override affects the next address.
 */
#include "network/api_config.h"

#include "utils/text_rules.h"

ApiConfig::ApiConfig(ForumEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{}

QString ApiConfig::apiPath(const QString& path, const QString& gatewayVersion) const
{
    return build(m_endpoints.apiGatewayHost, gatewayVersion, path);
}

QString ApiConfig::liteApiPath(const QString& path) const
{
    return build(m_endpoints.liteApiHost, QStringLiteral("3"), path);
}

QString ApiConfig::gamesApiPath(const QString& path) const
{
    return build(m_endpoints.gamesApiHost, QStringLiteral("1"), path);
}

QString ApiConfig::apiVersion() const
{
    return m_versionOverride.value_or(defaultApiVersion);
}

void ApiConfig::setApiVersionOverride(const std::optional<QString>& value)
{
    m_versionOverride = text::trimOrAbsent(value);
}

QString ApiConfig::build(const QString& host, const QString& firstSegment,
                         const QString& path) const
{
    // Drops one leading slash so that "/a/b" and "a/b" give the same address, ending in
    // "/1/8.0.68/a/b" for the gateway by default.
    const QString relative = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    return m_endpoints.origin(host) + QLatin1Char('/') + firstSegment + QLatin1Char('/') +
           apiVersion() + QLatin1Char('/') + relative;
}
