/*
 * Turns the report reasons into sheet rows and a chosen row key back into its reason; both
 * directions build the key as prefix plus code, so they must change together.
 */
#include "widgets/thread/thread_report_reason_sheet.h"

namespace {

const QString kKeyPrefix = QStringLiteral("thread-report-reason-");

} // namespace

namespace threadReportReasonSheet {

QList<SheetAction> actions()
{
    QList<SheetAction> actions;
    for (const ThreadReportReason& reason : ThreadReportReason::all()) {
        actions.append({kKeyPrefix + reason.code, appIcons::flagOutline, reason.label});
    }
    return actions;
}

std::optional<ThreadReportReason> reasonFor(const QString& key)
{
    // Compares whole keys without parsing; the first match wins.
    for (const ThreadReportReason& reason : ThreadReportReason::all()) {
        if (kKeyPrefix + reason.code == key) {
            return reason;
        }
    }
    return std::nullopt;
}

} // namespace threadReportReasonSheet
