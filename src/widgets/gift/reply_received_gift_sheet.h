#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class ImageLoader;
class QWidget;
class ThreadGiftService;

// The gifts one reply has received, page by page.
namespace replyReceivedGiftSheet {

// The sheet's object name; its card is the panel "reply-received-gift-sheet".
inline const QString sheetName = QStringLiteral("reply-received-gift-sheet");

// Shows the sheet over the context's window (at most 560 wide, 55 % of the window's height but
// at least 280); completes when it closes. Avatars and gift pictures come from the loader;
// without one their icons show.
QCoro::Task<> showReplyReceivedGiftDetailSheet(QWidget* context, QString pid,
                                               ThreadGiftService& service, QString tid,
                                               ImageLoader* images = nullptr);

} // namespace replyReceivedGiftSheet
