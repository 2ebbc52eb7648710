#pragma once

#include "models/thread/thread_report_reason.h"
#include "widgets/common/sheet_host.h"

#include <QList>
#include <QString>

#include <optional>

// The sheet "选择举报原因" (key "thread-report-reason-sheet") with one row per report reason in
// order (key "thread-report-reason-<code>", a flag and the reason's label). The page opens it
// with SheetHost::showActions and maps the key chosen back to its reason.
namespace threadReportReasonSheet {

inline const QString name = QStringLiteral("thread-report-reason-sheet");
inline const QString title = QStringLiteral("选择举报原因");

QList<SheetAction> actions();
// The reason of a row's key; none for any other key.
std::optional<ThreadReportReason> reasonFor(const QString& key);

} // namespace threadReportReasonSheet
