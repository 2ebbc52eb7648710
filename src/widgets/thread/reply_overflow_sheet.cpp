/*
 * Fills a sheet with the actions a reply allows and runs the callback of the one chosen. Rows that
 * close the sheet are told apart by their key once it has finished, while the report row acts on
 * its own click.
 */
#include "widgets/thread/reply_overflow_sheet.h"

#include "utils/detach.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/sheet_list_tile.h"

namespace {

const QString kOnlyThisAuthor = QStringLiteral("reply-overflow-only-author");
const QString kUnlight = QStringLiteral("reply-overflow-unlight");
const QString kReport = QStringLiteral("reply-overflow-report");

} // namespace

SheetHost* showReplyOverflowActionsSheet(QWidget* context, ReplyOverflowActions actions)
{
    if (!context) {
        return nullptr;
    }
    auto* sheet = new SheetHost(context, QStringLiteral("reply-overflow-actions-sheet"));
    sheet->setTitle(QStringLiteral("更多操作"));
    if (actions.onOnlyThisAuthorTap) {
        sheet->addAction({kOnlyThisAuthor, appIcons::filterOutline, QStringLiteral("只看TA")});
    }
    sheet->addAction({kUnlight, appIcons::thumbDownOutline, QStringLiteral("点灭")});
    if (!actions.isOwnReply && actions.onReportTap) {
        // Report leaves the sheet open, so its callback hangs on the click and not on the finished
        // handler below.
        SheetListTile* report = sheet->addAction(
            {kReport, appIcons::flagOutline, QStringLiteral("举报"), QString(), true});
        report->setClosesSheet(false);
        QObject::connect(report, &QAbstractButton::clicked, sheet,
                         [onReport = actions.onReportTap] { onReport(); });
    }
    // Connected before the sheet opens, so no finish can be missed. A sheet dismissed without a
    // choice has no chosen value and runs nothing.
    QObject::connect(sheet, &QDialog::finished, sheet, [sheet, actions] {
        const std::optional<QVariant> chosen = sheet->chosenValue();
        if (!chosen) {
            return;
        }
        // Copies: the sheet and this handler go soon after.
        const QString key = chosen->toString();
        if (key == kOnlyThisAuthor && actions.onOnlyThisAuthorTap) {
            const std::function<void()> run = actions.onOnlyThisAuthorTap;
            run();
        } else if (key == kUnlight && actions.onUnlightTap) {
            const std::function<void()> run = actions.onUnlightTap;
            run();
        }
    });
    detach(sheet->openAndWait(), nullptr, QStringLiteral("show the reply actions"));
    return sheet;
}
