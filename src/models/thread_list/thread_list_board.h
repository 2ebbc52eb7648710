#pragma once

#include <QList>
#include <QString>

// The three boards of the thread list, in the order of the top bar's tabs.
enum class ThreadListBoard { main, theater, essence };

const QList<ThreadListBoard>& allThreadListBoards();
// "主版", "剧场", "精华"
QString threadListBoardLabel(ThreadListBoard board);
