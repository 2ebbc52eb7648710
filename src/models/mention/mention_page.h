#pragma once

#include "utils/json.h"

#include <QList>
#include <QString>

#include <functional>

// One page of a mention feed, split by the forum into new (unread) and history items.
template <typename T>
struct MentionPage {
    bool hasNextPage = false;
    QList<T> newList;
    QList<T> oldList;
    // The cursor of the next page.
    QString pageStr;

    // Reads the body of a feed answer: a JSON object whose "data" object holds "pageStr" (text),
    // "hasNextPage" (a boolean) and the lists "newList" and "hisList" (missing or null: empty),
    // each element an object read by `read`. Any broken rule, or a body that is not JSON, throws
    // JsonFormatException: there is never part of a page.
    static MentionPage fromBody(QByteArrayView body,
                                const std::function<T(const Json&)>& read = &T::fromJson);
};
