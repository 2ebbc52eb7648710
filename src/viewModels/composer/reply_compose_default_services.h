#pragma once

#include "viewModels/composer/reply_compose_view_model.h"

#include <memory>
#include <optional>

class AppContext;
class FilePicker;

// The reply composer's services from the context, built in this order, each falling back to its
// stand-by: the reply publisher for the thread tid quoting quotePid (a blank tid, or a missing
// client or session, gives a publisher that fails with its sentence), the poll creation and the
// image upload for replies to tid, and the video upload (the stand-by pretends to upload).
// Images are picked with the context's picker, else through fallbackPicker.
ReplyComposeServices buildDefaultReplyComposeServices(AppContext& context, const QString& tid,
                                                      const std::optional<QString>& quotePid,
                                                      std::shared_ptr<FilePicker> fallbackPicker);
