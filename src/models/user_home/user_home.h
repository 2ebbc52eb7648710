#pragma once

#include "models/user_home/user_home_enums.h"
#include "models/user_home/user_home_reply.h"
#include "models/user_home/user_home_thread_title.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

// The profile of one forum user as the user page gives it, with the three lists that the user
// home fills page by page (empty when read).
struct UserHome {
    bool isLogin = false;
    QString bbsFollowUrl;
    FollowStatus followStatus = FollowStatus::self;
    qint64 reputation = 0;
    qint64 bbsMsgCount = 0;
    // Lights the user's replies received.
    qint64 beLightCount = 0;
    double bbsUserLevelPercent = 0;
    qint64 level = 0;
    std::optional<QString> birth;
    // Followers of the user.
    qint64 beFollowCount = 0;
    QString bbsUserLevel;
    // The level's display text.
    QString bbsUserLevelDesc;
    qint64 bbsRecommendCount = 0;
    // Users this user follows.
    qint64 followCount = 0;
    // The avatar.
    QString header;
    bool beFollowStatus = false;
    // Recommendations the user's threads received.
    qint64 beRecommendCount = 0;
    Gender gender = Gender::unknown;
    std::optional<QString> banStatus;
    qint64 puid = 0;
    QString headerBack;
    QString nickname;
    // The page shows the viewer's own home.
    bool isSelf = false;
    QString regTimeStr;
    std::optional<qint64> bbsFavoriteCount;
    qint64 bbsPostCount = 0;
    // The IP region.
    QString location;
    bool nextPage = false;
    QString env;
    QString tabKey;
    QList<UserHomeThreadTitle> threads;
    QList<UserHomeThreadTitle> recommendThreads;
    QList<UserHomeReply> replies;
    QString euid;

    // Reads the card object (with the page root's keys already copied in). Throws
    // JsonFormatException.
    static UserHome fromJson(const Json& json);

    struct ListsPatch {
        std::optional<QList<UserHomeThreadTitle>> threads;
        std::optional<QList<UserHomeThreadTitle>> recommendThreads;
        std::optional<QList<UserHomeReply>> replies;
    };
    // A copy in which each given list replaces the old one.
    UserHome copyWith(ListsPatch patch) const;
};
