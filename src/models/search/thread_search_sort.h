#pragma once

#include <QList>
#include <QString>

// The orders of the forum's thread search, in the order of the sort strip.
enum class ThreadSearchSort {
    general,
    newestPublishTime,
    oldestPublishTime,
    replyTime,
    lightsInLastMonth,
    repliesInLastMonth,
};

const QList<ThreadSearchSort>& allThreadSearchSorts();
// The search page's "sortby" value, for example "createtime".
QString queryValue(ThreadSearchSort sort);
// The label of the sort strip, for example "综合".
QString threadSearchSortLabel(ThreadSearchSort sort);
