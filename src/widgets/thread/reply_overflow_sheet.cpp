#include "widgets/thread/reply_overflow_sheet.h"

#include "widgets/common/sheet_host.h"
#include "widgets/common/sheet_list_tile.h"

namespace {

const QString kOnlyThisAuthor = QStringLiteral("reply-overflow-only-author");
const QString kUnlight = QStringLiteral("reply-overflow-unlight");
const QString kReport = QStringLiteral("reply-overflow-report");

} // namespace

QCoro::Task<> showReplyOverflowActionsSheet(QWidget* context, ReplyOverflowActions actions)
{
    if (!context) {
        co_return;
    }
    auto* sheet = new SheetHost(context, QStringLiteral("reply-overflow-actions-sheet"));
    sheet->setTitle(QStringLiteral("更多操作"));
    if (actions.onOnlyThisAuthorTap) {
        sheet->addAction({kOnlyThisAuthor, appIcons::filterOutline, QStringLiteral("只看TA")});
    }
    sheet->addAction({kUnlight, appIcons::thumbDownOutline, QStringLiteral("点灭")});
    if (!actions.isOwnReply && actions.onReportTap) {
        SheetListTile* report = sheet->addAction(
            {kReport, appIcons::flagOutline, QStringLiteral("举报"), QString(), true});
        report->setClosesSheet(false);
        QObject::connect(report, &QAbstractButton::clicked, sheet,
                         [onReport = actions.onReportTap] { onReport(); });
    }

    const std::optional<QVariant> chosen = co_await sheet->openAndWait();
    if (!chosen) {
        co_return;
    }
    const QString key = chosen->toString();
    if (key == kOnlyThisAuthor && actions.onOnlyThisAuthorTap) {
        actions.onOnlyThisAuthorTap();
    } else if (key == kUnlight && actions.onUnlightTap) {
        actions.onUnlightTap();
    }
}
