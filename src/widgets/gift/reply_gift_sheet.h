#pragma once

#include "models/thread/single_reply_floor.h"
#include "models/thread/thread_gift.h"
#include "utils/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ImageLoader;
class QWidget;
class ThreadGiftService;

// The sheet that sends one of the forum's gifts to the author of a reply.
namespace replyGiftSheet {

// Gives the gift to the reply's author; the text of a success is the forum's message.
using GiveGift =
    std::function<QCoro::Task<Result<QString>>(const SingleReplyFloor& reply, const ThreadGift&)>;
using OpenReceived = std::function<void(const SingleReplyFloor& reply)>;

// What the sheet itself runs: giving the tapped gift, and loading the balance again.
using SheetGive = std::function<QCoro::Task<Result<QString>>(const ThreadGift& gift)>;
using RefreshBalance = std::function<QCoro::Task<Result<qint64>>(bool forceRefresh)>;

// The sheet's object name; its card is the panel "reply-gift-sheet".
inline const QString sheetName = QStringLiteral("reply-gift-sheet");

// Loads the catalogue and the balance, then shows the sheet until it closes. A returned text is
// a message for the caller's snack bar (the sheet was not opened). The gift pictures come from
// the loader; without one every tile shows a gift icon.
QCoro::Task<std::optional<QString>>
showReplyGiftBottomSheetForReply(QWidget* context, GiveGift give, OpenReceived openReceived,
                                 SingleReplyFloor reply, ThreadGiftService& service,
                                 ImageLoader* images = nullptr);

// Shows the sheet over the context's window: at most 560 wide and 28 % of the window's height,
// but at least 260.
// "查看该回复收到的所有礼物" closes it and then runs openReceived. Completes when it closes.
QCoro::Task<> showReplyGiftSheet(QWidget* context, QList<ThreadGift> gifts, QString balanceText,
                                 QString initialMessage, SheetGive give, RefreshBalance refresh,
                                 std::function<void()> openReceived, ImageLoader* images = nullptr);

} // namespace replyGiftSheet
