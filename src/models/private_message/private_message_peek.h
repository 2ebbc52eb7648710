#pragma once

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// One conversation of the list, read strictly (JsonFormatException on a broken rule). Flags are
// integers: non-zero means yes.
struct PrivateMessagePeek {
    // Identifies the conversation; the list is de-duplicated by it.
    qint64 sid = 0;
    // The other user; opens the conversation.
    qint64 puid = 0;
    // Preview of the last message; may hold HTML and the forum's media markers.
    QString content;
    qint64 isSystem = 0;
    qint64 isBlock = 0;
    qint64 unread = 0;
    // Time of the last message, seconds since the Unix epoch.
    qint64 lastTime = 0;
    QString nickName;
    QString headerPic;
    std::optional<QString> certIconUrlText;

    static PrivateMessagePeek fromJson(const Json& json);
    // The same keys in the same order ("certIconUrl" for the icon's text).
    Json toJson() const;

    // Each address as http or https; none when it is no such address or absent.
    std::optional<QUrl> avatarUrl() const;
    std::optional<QUrl> certIconUrl() const;
    // The local time of the last message; invalid beyond the range of dates.
    QDateTime lastMessageTime() const;

    bool operator==(const PrivateMessagePeek& other) const = default;
};
