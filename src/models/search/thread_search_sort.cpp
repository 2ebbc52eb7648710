/*
 * Holds the fixed list of search orders and maps each to its request value and its label. The
 * three functions are kept in step by hand: a new enumerator needs an entry in the list and a case
 * in both switches.
 */
#include "models/search/thread_search_sort.h"

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<ThreadSearchSort>& allThreadSearchSorts()
{
    static const QList<ThreadSearchSort> sorts{
        ThreadSearchSort::general,           ThreadSearchSort::newestPublishTime,
        ThreadSearchSort::oldestPublishTime, ThreadSearchSort::replyTime,
        ThreadSearchSort::lightsInLastMonth, ThreadSearchSort::repliesInLastMonth,
    };
    return sorts;
}

QString queryValue(ThreadSearchSort sort)
{
    // Without a default label, compilers can warn about an enumerator that has no case.
    switch (sort) {
    case ThreadSearchSort::general:
        return QStringLiteral("general");
    case ThreadSearchSort::newestPublishTime:
        return QStringLiteral("createtime");
    case ThreadSearchSort::oldestPublishTime:
        return QStringLiteral("createtimeasc");
    case ThreadSearchSort::replyTime:
        return QStringLiteral("replytime");
    case ThreadSearchSort::lightsInLastMonth:
        return QStringLiteral("light");
    case ThreadSearchSort::repliesInLastMonth:
        return QStringLiteral("reply");
    }
    // Reached only by a value outside the enumerators, which then searches in the general order.
    return QStringLiteral("general");
}

QString threadSearchSortLabel(ThreadSearchSort sort)
{
    switch (sort) {
    case ThreadSearchSort::general:
        return QStringLiteral("综合");
    case ThreadSearchSort::newestPublishTime:
        return QStringLiteral("发布时间最新");
    case ThreadSearchSort::oldestPublishTime:
        return QStringLiteral("发布时间最早");
    case ThreadSearchSort::replyTime:
        return QStringLiteral("回复时间");
    case ThreadSearchSort::lightsInLastMonth:
        return QStringLiteral("亮回复数最多（近一月）");
    case ThreadSearchSort::repliesInLastMonth:
        return QStringLiteral("回复数最多（近一月）");
    }
    // Such a value gets an empty label here, not the general one.
    return QString();
}
