#include "widgets/gift/reply_received_gift_sheet.h"

#include "widgets/common/sheet_host.h"
#include "widgets/gift/reply_received_gift_view.h"

namespace replyReceivedGiftSheet {

namespace {

constexpr int kMaxWidth = 560;
constexpr double kHeightShare = 0.55;
constexpr int kMinHeight = 280;

} // namespace

QCoro::Task<> showReplyReceivedGiftDetailSheet(QWidget* context, QString pid,
                                               ThreadGiftService& service, QString tid,
                                               ImageLoader* images)
{
    if (!context) {
        co_return;
    }
    auto* sheet = new SheetHost(context, sheetName);
    SheetHost::Frame frame;
    frame.maxWidth = kMaxWidth;
    frame.heightFactor = kHeightShare;
    frame.minHeight = kMinHeight;
    sheet->setFrame(frame);
    sheet->setAccessibleName(QStringLiteral("收到的礼物"));
    auto* view = new ReplyReceivedGiftView(service, std::move(pid), std::move(tid), images);
    sheet->addContent(view, 1);
    QObject::connect(view, &ReplyReceivedGiftView::closeRequested, sheet,
                     [sheet] { sheet->reject(); });
    co_await sheet->openAndWait();
}

} // namespace replyReceivedGiftSheet
