#pragma once

#include "models/thread/floor_meta.h"
#include "models/thread/reply_visibility.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

// The reply that a reply quotes, with its own quote to any depth.
struct ReplyQuote {
    QString pid;
    QString content;
    FloorMeta meta;
    ReplyVisibility visibility;
    bool isStarter = false;
    // The quote's own quote; null when it has none.
    std::shared_ptr<const ReplyQuote> quote;

    ReplyQuote() = default;
    ReplyQuote(const ReplyQuote&) = default;
    ReplyQuote(ReplyQuote&&) noexcept = default;
    ReplyQuote& operator=(const ReplyQuote&) = default;
    ReplyQuote& operator=(ReplyQuote&&) noexcept = default;
    // Unlinks long quote chains one by one instead of recursively.
    ~ReplyQuote();

    // Throws std::invalid_argument when an "author" is not a map, std::out_of_range for a
    // time beyond the representable range.
    static ReplyQuote fromJson(const Json& map);
};

// A quote when the value is a map holding the key "pid" (whatever its value); else none.
std::optional<ReplyQuote> parseReplyQuote(const Json& value);
