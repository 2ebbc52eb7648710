#pragma once

#include "models/thread/single_reply_floor.h"
#include "models/thread/thread_gift.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class ThreadGiftService;

// The sheet that sends one of the forum's gifts to the author of a reply.
namespace replyGiftSheet {

// Gives the gift to the reply's author; the text of a success is the forum's message.
using GiveGift =
    std::function<QCoro::Task<Result<QString>>(const SingleReplyFloor& reply, const ThreadGift&)>;
using OpenReceived = std::function<void(const SingleReplyFloor& reply)>;

// Loads the catalogue and the balance, then shows the sheet until it closes. A returned text is
// a message for the caller's snack bar (the sheet was not opened).
QCoro::Task<std::optional<QString>>
showReplyGiftBottomSheetForReply(QWidget* context, GiveGift give, OpenReceived openReceived,
                                 SingleReplyFloor reply, ThreadGiftService& service);

} // namespace replyGiftSheet
