/*
 * Builds the three feed models on services read from the context; they get no parent, so the
 * returned unique_ptrs alone own them, and the mention models keep references to their services.
 */
#include "viewModels/message/messages_page_view_models.h"

#include "services/mention/mention_light_service.h"
#include "services/mention/mention_reply_service.h"
#include "services/private_message/private_message_list_service.h"
#include "utils/app_context.h"

MessagesPageViewModels MessagesPageViewModels::build(AppContext& context)
{
    MessagesPageViewModels models;
    models.reply = std::make_unique<MentionReplyViewModel>(context.read<MentionReplyService>());
    models.light = std::make_unique<MentionLightViewModel>(context.read<MentionLightService>());
    models.privateMessages =
        std::make_unique<PrivateMessageListViewModel>(context.read<PrivateMessageListService>());
    return models;
}
