/*
 * Supplies the boards as one shared list, and the label of each.
 */
#include "models/thread_list/thread_list_board.h"

const QList<ThreadListBoard>& allThreadListBoards()
{
    // Filled by hand: a board added to the enum is missing here until it is listed, and its label
    // is empty until it has a case below.
    static const QList<ThreadListBoard> boards{ThreadListBoard::main, ThreadListBoard::theater,
                                               ThreadListBoard::essence};
    return boards;
}

QString threadListBoardLabel(ThreadListBoard board)
{
    switch (board) {
    case ThreadListBoard::main:
        return QStringLiteral("主版");
    case ThreadListBoard::theater:
        return QStringLiteral("剧场");
    case ThreadListBoard::essence:
        return QStringLiteral("精华");
    }
    return QString();
}
