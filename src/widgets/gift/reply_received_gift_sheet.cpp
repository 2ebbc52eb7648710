/*
 * Puts the received gifts sheet together in a fixed order: the host, the view model, the view on
 * top of it, and then the opening. The caller gets the host back and does not wait for the sheet
 * to close.
 */
#include "widgets/gift/reply_received_gift_sheet.h"

#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/gift/reply_received_gifts_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/gift/gift_sheet_host.h"
#include "widgets/gift/reply_received_gift_view.h"

namespace replyReceivedGiftSheet {

namespace {

constexpr double kHeightShare = 0.55;
constexpr int kMinHeight = 280;

} // namespace

SheetHost* showReplyReceivedGiftDetailSheet(QWidget* context, AppContext& appContext, QString pid,
                                            QString tid)
{
    if (!context) {
        return nullptr;
    }
    SheetHost* sheet = giftSheetHost::create(context, sheetName, QStringLiteral("收到的礼物"),
                                             kHeightShare, kMinHeight);
    // The ids are moved into the model and must not be read after this line.
    auto* model = new ReplyReceivedGiftsViewModel(appContext, std::move(pid), std::move(tid));
    auto* view = new ReplyReceivedGiftView(*model, appContext.tryRead<ImageLoader>());
    // The view keeps a reference to the model, so both go to the host together.
    giftSheetHost::addView(sheet, view, model);
    QObject::connect(view, &ReplyReceivedGiftView::closeRequested, sheet,
                     [sheet] { sheet->reject(); });
    detach(sheet->openAndWait(), nullptr, QStringLiteral("show the received gifts"));
    return sheet;
}

} // namespace replyReceivedGiftSheet
