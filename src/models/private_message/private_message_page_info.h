#pragma once

#include "utils/json.h"

// The page block of one page of a conversation, read strictly: every field is a required
// integer (JsonFormatException otherwise).
struct PrivateMessagePageInfo {
    // The page that was returned, from 1.
    qint64 pageNum = 0;
    qint64 pageSize = 0;
    qint64 total = 0;
    // Non-zero: this is the last page.
    qint64 isEnd = 0;
    // The page to ask for next.
    qint64 nextPage = 0;
    qint64 totalPage = 0;

    static PrivateMessagePageInfo fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const PrivateMessagePageInfo& other) const = default;
};
