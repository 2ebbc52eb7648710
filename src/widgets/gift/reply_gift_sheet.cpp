#include "widgets/gift/reply_gift_sheet.h"

namespace replyGiftSheet {

QCoro::Task<std::optional<QString>> showReplyGiftBottomSheetForReply(QWidget*, GiveGift,
                                                                     OpenReceived, SingleReplyFloor,
                                                                     ThreadGiftService&)
{
    co_return QStringLiteral("礼物列表暂时为空。");
}

} // namespace replyGiftSheet
