#pragma once

#include <QList>
#include <QString>

// One reason a user may give for a report: `code` goes out as the report's type, `label` is
// shown and goes out as its content.
struct ThreadReportReason {
    QString code;
    QString label;

    // Every reason, in the order the reason sheet offers them.
    static const QList<ThreadReportReason>& all();

    bool operator==(const ThreadReportReason&) const = default;
};
