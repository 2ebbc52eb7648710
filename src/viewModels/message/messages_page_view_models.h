#pragma once

#include "viewModels/message/mention_light_view_model.h"
#include "viewModels/message/mention_reply_view_model.h"
#include "viewModels/message/private_message_list_view_model.h"

#include <memory>

class AppContext;

// The three feeds of the messages page, over the context's mention and conversation list
// services (which the context must hold).
struct MessagesPageViewModels {
    std::unique_ptr<MentionReplyViewModel> reply;
    std::unique_ptr<MentionLightViewModel> light;
    std::unique_ptr<PrivateMessageListViewModel> privateMessages;

    static MessagesPageViewModels build(AppContext& context);
};
