#pragma once

#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

// One gift that a reply received, with its giver.
struct ThreadGiftDetailItem {
    static inline const QString anonymousName = QStringLiteral("匿名用户");

    QString giftIcon;
    QString giftId;
    qint64 giftNum = 0;
    // The giver's avatar address.
    QString giveHeader;
    QString giveName;
    QString givePuid;

    // None when the trimmed "giftId" is empty; a blank giver name becomes "匿名用户".
    static std::optional<ThreadGiftDetailItem> tryFromJson(const Json& json);
};

// One page of the gifts that a reply received.
struct ThreadGiftDetailPage {
    QList<ThreadGiftDetailItem> items;
    bool nextPage = false;
    qint64 total = 0;
    qint64 totalPage = 0;

    // Reads the answer's "data"; throws std::invalid_argument when it is not an object.
    static ThreadGiftDetailPage fromJson(const Json& answer);
};
