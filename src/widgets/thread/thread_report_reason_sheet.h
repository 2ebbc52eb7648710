#pragma once

#include "models/thread/thread_report_reason.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The sheet "选择举报原因" (key "thread-report-reason-sheet") with one row per report reason in
// order (key "thread-report-reason-<code>", a flag and the reason's label): the reason chosen,
// or none when the sheet was closed otherwise.
QCoro::Task<std::optional<ThreadReportReason>> showThreadReportReasonSheet(QWidget* context);
