/*
 * Maps each thread list order to its request number and its label.
 */
#include "models/thread_list/sort_type.h"

int sortTypeTabType(SortType sort)
{
    switch (sort) {
    case SortType::newestPublish:
        return 1;
    case SortType::newestReply:
        return 2;
    case SortType::essences:
        return 3;
    }
    // Reached only by a value outside the enum, which is then requested like newestReply.
    return 2;
}

QString sortTypeLabel(SortType sort)
{
    switch (sort) {
    case SortType::newestPublish:
        return QStringLiteral("最新发布");
    case SortType::newestReply:
        return QStringLiteral("最新回复");
    case SortType::essences:
        break;
    }
    return QString();
}
