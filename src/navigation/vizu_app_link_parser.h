#pragma once

#include "network/forum_endpoints.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <optional>

// A reply link's thread and target reply, both digits.
struct ReplyLinkTarget {
    qint64 tid = 0;
    qint64 pid = 0;
};

// Turns links to the forum (thread, reply, share and user-space links, also written without
// scheme or as a relative path) into in-app locations.
class VizuAppLinkParser {
public:
    explicit VizuAppLinkParser(ForumEndpoints endpoints);

    std::optional<QString> tryParseLocation(const QString& link) const;
    // The thread and reply of a reply link that names its target reply, when both are digits;
    // such links open through the reply jump, which finds the reply's page first.
    std::optional<ReplyLinkTarget> tryParseReplyTarget(const QString& link) const;

private:
    std::optional<QUrl> normalize(const QString& link) const;
    std::optional<QString> threadOrReplyLocation(const QUrl& url) const;
    // Tid and target pid texts of a reply link (path "reply/<any>/<tid>").
    std::optional<std::pair<QString, std::optional<QString>>> replyLink(const QUrl& url) const;
    std::optional<QString> shareLocation(const QUrl& url) const;
    std::optional<QString> userLocation(const QUrl& url) const;

    ForumEndpoints m_endpoints;
    QRegularExpression m_hostWithoutScheme;
};
