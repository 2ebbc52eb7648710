#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// One row of the board's thread list, read strictly from the forum mobile API: a required
// member of the wrong kind fails the row (JsonFormatException).
struct SingleThreadTitle {
    static constexpr qint64 theaterZoneId = 253;

    qint64 fid = 0;
    // 1 when the thread holds animated images.
    qint64 isGif = 0;
    qint64 replys = 0;
    QString userName;
    qint64 coverHeight = 0;
    QString title;
    qint64 type = 0;
    qint64 tid = 0;
    qint64 lightReplys = 0;
    qint64 puid = 0;
    qint64 coverWidth = 0;
    qint64 imageCount = 0;
    std::optional<qint64> zoneId;
    qint64 recommends = 0;
    // As the forum words it.
    QString time;
    // "video" or "vote" mark the thread; other values mark nothing.
    std::optional<QString> threadType;
    std::optional<qint64> contentType;
    // True on rows of the pinned request.
    std::optional<bool> isPinned;

    static SingleThreadTitle fromJson(const Json& json);
    // The eighteen keys in the forum's names, absent optional fields as null.
    Json toJson() const;

    bool pinned() const { return isPinned.value_or(false); }
    // The tid as the thread route takes it; none when it is not a digit text.
    std::optional<QString> openableTid() const;

    bool operator==(const SingleThreadTitle& other) const = default;
};
