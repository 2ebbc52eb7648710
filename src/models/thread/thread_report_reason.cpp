/*
 * Keeps the fixed table of report reasons, built on the first call and then shared by reference.
 */
#include "models/thread/thread_report_reason.h"

const QList<ThreadReportReason>& ThreadReportReason::all()
{
    // A code is not a position: the seventh entry has "10", so an index cannot replace it.
    static const QList<ThreadReportReason> list{
        {QStringLiteral("1"), QStringLiteral("违反法律、时政敏感")},
        {QStringLiteral("2"), QStringLiteral("未经许可的广告行为")},
        {QStringLiteral("3"), QStringLiteral("色情淫秽、血腥暴恐")},
        {QStringLiteral("4"), QStringLiteral("低俗谩骂、攻击引战")},
        {QStringLiteral("5"), QStringLiteral("造谣造假、诈骗信息")},
        {QStringLiteral("6"), QStringLiteral("其他恶意行为")},
        {QStringLiteral("10"), QStringLiteral("侵权投诉")},
    };
    return list;
}
