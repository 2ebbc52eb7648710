#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>

// One remembered answer of the reply page locator: the page of a thread that holds a reply.
struct ReplyPageLocatorCacheEntry {
    QString tid;
    QString targetPid;
    int resolvedPage = 0;
    QString resolutionType;
    std::optional<QString> message;
    qint64 updatedAtEpochMs = 0;

    // Absent for anything but an object with a tid, a target pid, a resolution type, a page
    // above 0 and a time of 0 or later; numbers may come as text.
    static std::optional<ReplyPageLocatorCacheEntry> fromJson(const Json& value);
    Json toJson() const;

    ReplyPageLocatorCacheEntry copyWith(qint64 updatedAtEpochMs) const;

    friend bool operator==(const ReplyPageLocatorCacheEntry&,
                           const ReplyPageLocatorCacheEntry&) = default;
};
