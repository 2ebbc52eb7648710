#pragma once

#include "models/mention/mention_reply.h"
#include "services/mention/mention_service.h"

// Replies to and mentions of the user: "getMentionedRemindList", no fixed parameters.
class MentionReplyService final : public MentionService<MentionReply> {
public:
    explicit MentionReplyService(AppHttpClient& client)
        : MentionService(QStringLiteral("getMentionedRemindList"), &MentionReply::fromJson, {},
                         client)
    {}
};
