#pragma once

#include "viewModels/message/private_message_detail_view_model.h"

#include <memory>

class AppContext;

// The view model of one conversation over the context's services: the conversation service
// (which the context must hold), a send service over the context's HTTP client (none without
// one), the composer's image upload for the signed-in session without a thread or topic (none
// without a session) and the context's image picker (or the file picker's; without either,
// every pick counts as cancelled).
std::unique_ptr<PrivateMessageDetailViewModel>
buildPrivateMessageDetailViewModel(AppContext& context, qint64 puid);
