#pragma once

#include <QString>

class AppContext;
class QWidget;
class SheetHost;

// The gifts one reply has received, page by page.
namespace replyReceivedGiftSheet {

// The sheet's object name; its card is the panel "reply-received-gift-sheet".
inline const QString sheetName = QStringLiteral("reply-received-gift-sheet");

// Opens the sheet over the context's window (at most 560 wide, 55 % of the window's height but
// at least 280) with the gifts of the reply, loaded through a ReplyReceivedGiftsViewModel over
// the app context; avatars and gift pictures come from its image loader (without one their
// icons show). Returns the opened sheet, which deletes itself once closed; none without a
// context.
SheetHost* showReplyReceivedGiftDetailSheet(QWidget* context, AppContext& appContext, QString pid,
                                            QString tid);

} // namespace replyReceivedGiftSheet
