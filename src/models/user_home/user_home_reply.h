#pragma once

#include "models/user_home/reply_pic_info.h"
#include "models/user_home/user_home_reply_video_peek.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One reply of a user's reply list, or the reply it quotes.
struct UserHomeReply {
    static constexpr qint64 boardTopicId = 788;

    qint64 pid = 0;
    qint64 tid = 0;
    std::optional<qint64> aid;
    qint64 puid = 0;
    std::optional<qint64> euid;
    QString username;
    // The author's avatar.
    QString header;
    qint64 via = 0;
    // Plain text.
    QString content;
    qint64 quote = 0;
    // The quoted reply, read by the same rules; shared because records are immutable.
    std::shared_ptr<const UserHomeReply> quoteInfo;
    // Seconds since the Unix epoch.
    qint64 createTimeSeconds = 0;
    QString updateInfo;
    // The attributes in PHP serialisation, as the forum sent them.
    QString attr;
    // "attr" decoded: a JSON map.
    Json attrMap = Json::object();
    qint64 score = 0;
    std::optional<UserHomeReplyVideoPeek> videoInfo;
    qint64 lightCount = 0;
    qint64 unlightCount = 0;
    QList<ReplyPicInfo> picInfos;
    // The title of the reply's thread.
    QString title;
    // The forum's display form of the time.
    QString formatTime;
    qint64 topicId = 0;

    // Throws JsonFormatException, or PhpSerializedFormatException for attributes that are not a
    // map with text keys in the accepted format.
    static UserHomeReply fromJson(const Json& json);
    // Never writes attrMap.
    Json toJson() const;

    QDateTime createTime() const;
};
