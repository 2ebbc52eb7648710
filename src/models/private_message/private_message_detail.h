#pragma once

#include "models/private_message/private_message_page_info.h"
#include "models/private_message/single_private_message.h"

#include <QList>

// The "data" of one page of a conversation, read strictly: "pmDetailList" missing or null gives
// no messages; every other field is required; one broken message fails the page. Flags are
// integers: non-zero means yes.
struct PrivateMessageDetail {
    qint64 isSystem = 0;
    qint64 unread = 0;
    // The user may not send in this conversation.
    qint64 isban = 0;
    QList<SinglePrivateMessage> pmDetailList;
    // The signed-in user, which tells own messages from the other side's.
    qint64 loginPuid = 0;
    PrivateMessagePageInfo page;
    // The sending interval in seconds.
    qint64 interval = 0;

    static PrivateMessageDetail fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const PrivateMessageDetail& other) const = default;
};
