#pragma once

#include "models/private_message/private_message_page_info.h"

// The page block of one page of the conversation list: the same fields and rules as a
// conversation's page block.
struct PrivateMessageListPageInfo : PrivateMessagePageInfo {
    static PrivateMessageListPageInfo fromJson(const Json& json)
    {
        return PrivateMessageListPageInfo{PrivateMessagePageInfo::fromJson(json)};
    }

    bool operator==(const PrivateMessageListPageInfo& other) const = default;
};
