#pragma once

#include "models/private_message/private_message_list_page_info.h"
#include "models/private_message/private_message_peek.h"

#include <QList>

// The "data" of one page of the conversation list, read strictly: "page" is required,
// "dataList" missing or null gives no conversations; one broken conversation fails the page.
struct PrivateMessageList {
    PrivateMessageListPageInfo page;
    QList<PrivateMessagePeek> dataList;

    static PrivateMessageList fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const PrivateMessageList& other) const = default;
};
