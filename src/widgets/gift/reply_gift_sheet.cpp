#include "widgets/gift/reply_gift_sheet.h"

#include "services/thread/thread_gift_service.h"
#include "utils/text_rules.h"
#include "widgets/common/sheet_host.h"
#include "widgets/gift/reply_gift_sheet_view.h"

#include <QPointer>
#include <QWidget>

namespace replyGiftSheet {

namespace {

const QString kViewReceived = QStringLiteral("view-received");

constexpr int kMaxWidth = 560;
constexpr double kHeightShare = 0.28;
// Below this the two rows leave no room for a tile that can be told apart.
constexpr int kMinHeight = 260;

} // namespace

QCoro::Task<std::optional<QString>>
showReplyGiftBottomSheetForReply(QWidget* context, GiveGift give, OpenReceived openReceived,
                                 SingleReplyFloor reply, ThreadGiftService& service,
                                 ImageLoader* images)
{
    QPointer<QWidget> guard(context);
    const Result<QList<ThreadGift>> gifts = co_await service.getThreadGifts();
    if (!guard || !guard->isVisible()) {
        co_return std::nullopt;
    }
    if (gifts.isFailure()) {
        co_return gifts.message();
    }
    if (gifts.data().isEmpty()) {
        co_return ThreadGiftService::giftsEmptyText;
    }
    const Result<qint64> balance = co_await service.getHcoin();
    if (!guard || !guard->isVisible()) {
        co_return std::nullopt;
    }
    QString balanceText = QStringLiteral("--");
    QString initialMessage;
    if (balance.isSuccess()) {
        balanceText = QString::number(balance.data());
    } else if (!text::trimmed(balance.message()).isEmpty()) {
        initialMessage = balance.message();
    }
    // Named first: GCC 12 destroys std::function temporaries built inside a co_await
    // expression twice.
    ThreadGiftService* gifting = &service;
    SheetGive sheetGive = [give = std::move(give), reply](const ThreadGift& gift) {
        return give(reply, gift);
    };
    RefreshBalance refresh = [gifting](bool forceRefresh) {
        return gifting->getHcoin(forceRefresh);
    };
    std::function<void()> received = [openReceived = std::move(openReceived), reply] {
        if (openReceived) {
            openReceived(reply);
        }
    };
    co_await showReplyGiftSheet(guard, gifts.data(), balanceText, initialMessage,
                                std::move(sheetGive), std::move(refresh), std::move(received),
                                images);
    co_return std::nullopt;
}

QCoro::Task<> showReplyGiftSheet(QWidget* context, QList<ThreadGift> gifts, QString balanceText,
                                 QString initialMessage, SheetGive give, RefreshBalance refresh,
                                 std::function<void()> openReceived, ImageLoader* images)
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
    sheet->setAccessibleName(QStringLiteral("送礼物"));
    auto* view = new ReplyGiftSheetView(gifts, balanceText, std::move(initialMessage),
                                        std::move(give), std::move(refresh), images);
    sheet->addContent(view, 1);
    QObject::connect(view, &ReplyGiftSheetView::viewReceivedRequested, sheet,
                     [sheet] { sheet->closeWith(kViewReceived); });

    const std::optional<QVariant> closedWith = co_await sheet->openAndWait();
    if (closedWith && closedWith->toString() == kViewReceived && openReceived) {
        openReceived();
    }
}

} // namespace replyGiftSheet
