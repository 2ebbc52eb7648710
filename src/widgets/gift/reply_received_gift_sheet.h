#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;
class ThreadGiftService;

// The gifts one reply has received, page by page.
namespace replyReceivedGiftSheet {

// Shows the sheet; completes when it closes.
QCoro::Task<> showReplyReceivedGiftDetailSheet(QWidget* context, QString pid,
                                               ThreadGiftService& service, QString tid);

} // namespace replyReceivedGiftSheet
