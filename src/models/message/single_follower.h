#pragma once

#include "utils/json.h"

#include <QDateTime>
#include <QString>

// One reminder that a user started following the signed-in user, read strictly: every field
// is required, the six numbers as JSON numbers (fractions truncated), the three texts as JSON
// strings; anything else fails the whole page.
struct SingleFollower {
    // The reminder's own id; the key that keeps reminders unique across pages.
    qint64 id = 0;
    // When the follow happened, in seconds since the Unix epoch.
    qint64 updateTime = 0;
    // The follower, as the puid of their user home.
    qint64 uid = 0;
    qint64 buddyPuid = 0;
    QString username;
    // The avatar's address; may be blank.
    QString header;
    // 1 marks a mutual follow.
    qint64 level = 0;
    qint64 fansNum = 0;
    // The forum's own relative time label; may be blank.
    QString formatTime;

    static SingleFollower fromJson(const Json& json);
    Json toJson() const;

    bool isMutual() const { return level == 1; }
    // The local time of updateTime.
    QDateTime followTime() const;
    // "yyyy-MM-dd HH:mm:ss" of followTime.
    QString exactFollowTimeLabel() const;
    // The trimmed formatTime, or "最近" when it is blank.
    QString relativeFollowTimeLabel() const;

    bool operator==(const SingleFollower& other) const = default;
};
