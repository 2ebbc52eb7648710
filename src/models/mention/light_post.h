#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// The reply a light feed item is about, read strictly (JsonFormatException on a broken rule).
// Flags are integers: non-zero means yes.
struct LightPost {
    qint64 pid = 0;
    qint64 tid = 0;
    std::optional<QString> aid;
    qint64 puid = 0;
    QString username;
    QString userIp;
    qint64 via = 0;
    QString content;
    qint64 quote = 0;
    qint64 createTime = 0;
    QString updateInfo;
    QString attr;
    qint64 score = 0;
    qint64 preCount = 0;
    QString header;
    qint64 page = 0;
    std::optional<QString> url;
    qint64 lightCount = 0;
    std::optional<qint64> quoteLightCount;
    qint64 isHide = 0;
    std::optional<qint64> quoteIsHide;
    // Held for review.
    qint64 auditStatus = 0;
    std::optional<qint64> quoteAuditStatus;
    qint64 isDelete = 0;
    std::optional<qint64> quoteIsDeleted;
    std::optional<qint64> quoteDeleted;
    qint64 userBanned = 0;
    // The quoted reply's text with the forum's light markup.
    std::optional<QString> quoteInfo;
    std::optional<qint64> quotePuid;
    std::optional<qint64> quoteFloor;
    std::optional<QString> quoteUsername;
    std::optional<QString> quoteContent;
    std::optional<QString> isMerged;
    std::optional<QString> mergeId;
    std::optional<QString> mergeTitle;

    static LightPost fromJson(const Json& json);
    // The same keys in the same order; absent optional fields as null.
    Json toJson() const;

    bool operator==(const LightPost& other) const = default;
};
