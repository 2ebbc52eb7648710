#pragma once

#include "models/message/single_follower.h"

#include <QList>
#include <QString>

// One page of follower reminders: the new ones and the earlier ones, and the cursor of the
// next page.
struct MessageFollowerList {
    // The forum says more pages exist.
    bool hasNextPage = false;
    // Trimmed; empty when the forum sent none.
    QString pageStr;
    QList<SingleFollower> newList;
    QList<SingleFollower> hisList;

    // Reads the page from the answer's data object. "hasNextPage" must be a boolean, a number
    // (true unless 0) or one of the texts "true", "1", "false", "0" and "" (trimmed, any case);
    // "pageStr" may be absent, else must be a text; the lists ("hisList", or "hislist" when
    // that is absent or null) that are not lists count as empty, entries that are not objects
    // are skipped, and one broken reminder fails the page. Throws JsonFormatException.
    static MessageFollowerList fromPayload(const Json& data);
    Json toJson() const;

    bool operator==(const MessageFollowerList& other) const = default;
};
