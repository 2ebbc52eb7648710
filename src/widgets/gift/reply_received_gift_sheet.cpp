#include "widgets/gift/reply_received_gift_sheet.h"

namespace replyReceivedGiftSheet {

QCoro::Task<> showReplyReceivedGiftDetailSheet(QWidget*, QString, ThreadGiftService&, QString)
{
    co_return;
}

} // namespace replyReceivedGiftSheet
