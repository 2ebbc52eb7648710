/*
 * Declares the thread record that the user home's lists share, a plain value that is read strictly
 * from JSON, written back and compared member by member.
 */
#pragma once

#include "models/user_home/thread_pic_peek.h"
#include "models/user_home/thread_video_peek.h"
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One thread of a user's thread, recommend or favourite list.
struct UserHomeThreadTitle {
    static constexpr qint64 boardTopicId = 788;

    qint64 fid = 0;
    // Seconds since the Unix epoch.
    qint64 createTime = 0;
    // Also in seconds since the Unix epoch; lastReplyTime() converts it.
    qint64 lastpostTime = 0;
    QString type;
    QString title;
    qint64 tid = 0;
    qint64 visits = 0;
    // The author's.
    qint64 puid = 0;
    qint64 replies = 0;
    QString nickname;
    QString topicLogo;
    qint64 topicId = 0;
    QString attr;
    // No value when the forum sent no list, as opposed to an empty one.
    std::optional<QList<ThreadPicPeek>> pics;
    qint64 lights = 0;
    qint64 shareNum = 0;
    std::optional<QString> summary;
    bool isHot = false;
    bool isLock = false;
    qint64 status = 0;
    std::optional<ThreadVideoPeek> video;
    qint64 contentType = 0;
    std::optional<QString> visibleRange;

    // Throws JsonFormatException.
    static UserHomeThreadTitle fromJson(const Json& json);
    Json toJson() const;

    QDateTime createdAt() const;
    QDateTime lastReplyTime() const;

    // Compares the pictures and the video by value too, so their types must keep an equality
    // operator.
    bool operator==(const UserHomeThreadTitle& other) const = default;
};
