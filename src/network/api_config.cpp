#include "network/api_config.h"

#include "utils/text_rules.h"

namespace {

struct ApiState {
    ForumEndpoints endpoints = ForumEndpoints::production();
    std::optional<QString> versionOverride;
};

ApiState& state()
{
    static ApiState instance;
    return instance;
}

} // namespace

void ApiConfig::setEndpoints(const ForumEndpoints& endpoints)
{
    state().endpoints = endpoints;
}

QString ApiConfig::apiPath(const QString& path, const QString& gatewayVersion)
{
    return build(state().endpoints.apiGatewayHost, gatewayVersion, path);
}

QString ApiConfig::liteApiPath(const QString& path)
{
    return build(state().endpoints.liteApiHost, QStringLiteral("3"), path);
}

QString ApiConfig::gamesApiPath(const QString& path)
{
    return build(state().endpoints.gamesApiHost, QStringLiteral("1"), path);
}

QString ApiConfig::apiVersion()
{
    return state().versionOverride.value_or(defaultApiVersion);
}

void ApiConfig::setApiVersionOverride(const std::optional<QString>& value)
{
    state().versionOverride = text::trimOrAbsent(value);
}

QString ApiConfig::build(const QString& host, const QString& firstSegment, const QString& path)
{
    const QString relative = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    return state().endpoints.origin(host) + QLatin1Char('/') + firstSegment + QLatin1Char('/') +
           apiVersion() + QLatin1Char('/') + relative;
}
