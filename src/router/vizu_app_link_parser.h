#pragma once

#include "network/forum_endpoints.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <optional>

// Turns links to the forum (thread, reply, share and user-space links, also written without
// scheme or as a relative path) into in-app locations.
class VizuAppLinkParser {
public:
    explicit VizuAppLinkParser(ForumEndpoints endpoints);

    std::optional<QString> tryParseLocation(const QString& link) const;

private:
    std::optional<QUrl> normalize(const QString& link) const;
    std::optional<QString> threadOrReplyLocation(const QUrl& url) const;
    std::optional<QString> shareLocation(const QUrl& url) const;
    std::optional<QString> userLocation(const QUrl& url) const;

    ForumEndpoints m_endpoints;
    QRegularExpression m_hostWithoutScheme;
};
