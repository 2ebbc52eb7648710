#pragma once

#include "models/mention/mention_reply.h"
#include "viewModels/message/mention_view_model.h"

// The reply feed of the messages page.
class MentionReplyViewModel final : public MentionViewModel<MentionReply> {
public:
    using MentionViewModel::MentionViewModel;
};
