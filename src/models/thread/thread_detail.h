#pragma once

#include "models/thread/single_reply_floor.h"
#include "models/thread/thread_main.h"

#include <QList>

// One loaded page of a thread.
struct ThreadDetail {
    static constexpr int defaultPageSize = 20;

    // Topic (board) of the thread.
    int topicId = 0;
    // 1-based.
    int page = 1;
    // The reply count the page reports; the number of pages follows from it.
    int count = 0;
    int pageSize = defaultPageSize;
    ThreadMain thread;
    QList<SingleReplyFloor> lights;
    QList<SingleReplyFloor> replies;
};
