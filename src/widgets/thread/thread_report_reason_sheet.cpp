#include "widgets/thread/thread_report_reason_sheet.h"

#include "widgets/common/sheet_host.h"

namespace {

const QString kKeyPrefix = QStringLiteral("thread-report-reason-");

} // namespace

QCoro::Task<std::optional<ThreadReportReason>> showThreadReportReasonSheet(QWidget* context)
{
    if (!context) {
        co_return std::nullopt;
    }
    QList<SheetAction> actions;
    for (const ThreadReportReason& reason : ThreadReportReason::all()) {
        actions.append({kKeyPrefix + reason.code, appIcons::flagOutline, reason.label});
    }
    const std::optional<QString> chosen =
        co_await SheetHost::showActions(context, QStringLiteral("选择举报原因"), actions,
                                        QStringLiteral("thread-report-reason-sheet"));
    if (!chosen) {
        co_return std::nullopt;
    }
    for (const ThreadReportReason& reason : ThreadReportReason::all()) {
        if (kKeyPrefix + reason.code == *chosen) {
            co_return reason;
        }
    }
    co_return std::nullopt;
}
