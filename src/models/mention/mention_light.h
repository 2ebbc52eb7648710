#pragma once

#include "models/mention/light_post.h"
#include "models/mention/operator.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One item of the light feed: someone lit one of the user's replies. Read strictly: a broken
// rule throws JsonFormatException, which fails the whole page.
struct MentionLight {
    qint64 id = 0;
    qint64 updateTime = 0;
    qint64 dataType = 0;
    qint64 puid = 0;
    qint64 type = 0;
    qint64 operateId = 0;
    qint64 pid = 0;
    qint64 number = 0;
    std::optional<qint64> recommendNum;
    // How many users lit the reply in all (may exceed the operators listed).
    qint64 lightNum = 0;
    qint64 historyNum = 0;
    QString url;
    qint64 status = 0;
    // Time of the latest light, seconds since the Unix epoch ("lastTime").
    qint64 lastTimeSeconds = 0;
    // Title of the thread that holds the reply.
    QString title;
    qint64 optUid = 0;
    qint64 isVideo = 0;
    std::optional<QString> optHeader;
    std::optional<QString> optUsername;
    std::optional<QString> optSpaceUrl;
    QString titlePrefix;
    std::optional<QString> certIconUrl;
    std::optional<QString> certTitle;
    LightPost post;
    // The users who lit, in the forum's order.
    QList<Operator> operators;
    // The forum's own display of the time.
    QString formatTime;

    static MentionLight fromJson(const Json& json);
    // The same keys in the same order, the post and operators as their own objects.
    Json toJson() const;

    // The local time of the latest light; invalid beyond the range of dates.
    QDateTime lastTime() const;

    bool operator==(const MentionLight& other) const = default;
};
