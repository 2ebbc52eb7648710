#pragma once

#include "models/user_home/user_home_reply.h"
#include "models/user_home/user_home_thread_title.h"

#include <QList>
#include <QString>

// One page of a user's threads or recommends. rawCount counts the entries before the board
// filter; the callers compare it with the page size.
struct UserHomeThreadsPage {
    qint64 rawCount = 0;
    QList<UserHomeThreadTitle> threads;
};

struct UserHomeRepliesPage {
    // The cursor for the next page.
    QString lastMaxTime;
    qint64 rawCount = 0;
    QList<UserHomeReply> replies;
};

struct UserHomeFavoritesPage {
    qint64 page = 0;
    qint64 pageSize = 0;
    qint64 rawCount = 0;
    QList<UserHomeThreadTitle> threads;
    qint64 totalElements = 0;
    qint64 totalPage = 0;
};
