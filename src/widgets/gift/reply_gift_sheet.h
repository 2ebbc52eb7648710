#pragma once

#include "models/thread/single_reply_floor.h"

#include <QString>

#include <functional>

class AppContext;
class ImageLoader;
class QWidget;
class ReplyGiftSheetViewModel;
class SheetHost;

// The sheet that sends one of the forum's gifts to the author of a reply.
namespace replyGiftSheet {

// A sentence for the caller's snack bar.
using ShowMessage = std::function<void(const QString& message)>;

// The sheet's object name; its card is the panel "reply-gift-sheet".
inline const QString sheetName = QStringLiteral("reply-gift-sheet");

// Loads the catalogue and the balance through a ReplyGiftSheetViewModel over the app context,
// then shows the sheet over the context while the context is still shown. When the sheet does
// not open for a reason the user should hear (the catalogue failed or is empty), the sentence
// goes to showMessage. "查看该回复收到的所有礼物" closes the sheet and then opens the gifts the
// reply received over the same context (or says why it cannot). Nothing opens without a gift
// service. The view model is a child of the context until the sheet takes it over.
void showReplyGiftBottomSheetForReply(QWidget* context, AppContext& appContext, QString tid,
                                      SingleReplyFloor reply, ShowMessage showMessage);

// Shows the sheet for a loaded view model over the context's window: at most 560 wide and 28 %
// of the window's height, but at least 260. The sheet takes the view model over. When
// "查看该回复收到的所有礼物" closed it, openReceived runs once it has closed. Returns the opened
// sheet, which deletes itself once closed; none without a context.
SheetHost* showReplyGiftSheet(QWidget* context, ReplyGiftSheetViewModel* model,
                              std::function<void()> openReceived, ImageLoader* images = nullptr);

} // namespace replyGiftSheet
