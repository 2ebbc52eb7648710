#pragma once

#include "models/mention/reply_pic.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One item of the reply feed: someone replied to the user or mentioned the user. Read strictly:
// a broken rule throws JsonFormatException, which fails the whole page.
struct MentionReply {
    qint64 id = 0;
    qint64 msgType = 0;
    // The replier.
    qint64 puid = 0;
    QString username;
    std::optional<qint64> userBanned;
    QString headerUrl;
    std::optional<qint64> cert;
    // The reply's plain text.
    QString postContent;
    QString threadTitle;
    qint64 tid = 0;
    qint64 pid = 0;
    qint64 fid = 0;
    qint64 topicId = 0;
    // Missing or null reads as none.
    QList<ReplyPic> pics;
    std::optional<qint64> video;
    // The text the reply quotes; may be empty, never missing.
    QString quoteContent;
    std::optional<qint64> deleted;
    std::optional<qint64> hide;
    // When present and not 1, the reply is not viewable (held for review).
    std::optional<qint64> auditStatus;
    // The forum's own display of the time ("publishTime").
    QString publishTimeText;
    // A short label shown beside the replier's name when not blank.
    std::optional<QString> threader;
    std::optional<QString> yrConcern;
    QString threadSchema;
    QString replySchema;
    // Time of the reply, seconds since the Unix epoch.
    qint64 updateTime = 0;

    static MentionReply fromJson(const Json& json);
    // The same keys in the same order ("delete" for `deleted`), the pictures as objects.
    Json toJson() const;

    // The local time of updateTime, whatever publishTimeText says; invalid beyond the range of
    // dates.
    QDateTime publishTime() const;
    // The replier's avatar as an http or https address; none when it is no such address.
    std::optional<QUrl> avatarUrl() const;

    bool operator==(const MentionReply& other) const = default;
};
