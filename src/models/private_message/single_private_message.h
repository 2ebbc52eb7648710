#pragma once

#include "models/private_message/card_pm.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// One message of a conversation, read strictly (JsonFormatException on a broken rule).
struct SinglePrivateMessage {
    // Messages are de-duplicated and ordered by it.
    qint64 pmid = 0;
    // The sender.
    qint64 puid = 0;
    // The body as HTML; may be empty when the message is only a card.
    QString content;
    // Seconds since the Unix epoch.
    qint64 createTime = 0;
    qint64 allowLink = 0;
    QString nickName;
    QString headerPic;
    qint64 type = 0;
    // Missing or null reads as none.
    std::optional<CardPm> cardPm;

    static SinglePrivateMessage fromJson(const Json& json);
    Json toJson() const;

    // The sender's avatar as http or https; none when it is no such address.
    std::optional<QUrl> avatarUrl() const;
    // The local sending time; invalid beyond the range of dates.
    QDateTime sentAt() const;

    bool operator==(const SinglePrivateMessage& other) const = default;
};
