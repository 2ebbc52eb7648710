#pragma once

#include "models/thread_list/single_thread_title.h"

#include <QList>

// One page of the thread list as the forum gave it.
struct NormalThreadList {
    bool hasNextPage = false;
    QList<SingleThreadTitle> threads;

    bool operator==(const NormalThreadList& other) const = default;
};
