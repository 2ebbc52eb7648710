#pragma once

#include "models/thread/single_reply_floor.h"
#include "utils/json.h"

#include <QList>

// One page of the sub-replies of a reply.
struct ThreadReplyPage {
    QList<SingleReplyFloor> replies;
    // 0 when there is none.
    int nextPage = 0;

    // Throws std::invalid_argument when "data" is not a map, its "list" is neither a list nor
    // missing, or an element of it is not a map; and whatever a reply's reader throws.
    static ThreadReplyPage fromJson(const Json& map);
};
