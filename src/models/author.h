#pragma once

#include "utils/json.h"

#include <QString>
#include <QUrl>

#include <optional>

// The author block of a thread or a reply.
struct Author {
    QString puname;
    QString puid;
    QString euid;
    QUrl header;
    std::optional<QString> adminsInfo;

    // Both throw std::invalid_argument on a malformed "url" or "header" address or a
    // non-text "adminsInfo".
    static Author forReply(const Json& map);
    static Author forThread(const Json& map);

    Json toJson() const;

    bool operator==(const Author& other) const = default;
};
