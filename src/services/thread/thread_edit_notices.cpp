/*
 * Relays the thread id and title of a saved edit to whatever is connected to threadEdited.
 */
#include "services/thread/thread_edit_notices.h"

void ThreadEditNotices::announce(const QString& tid, const QString& title)
{
    Q_EMIT threadEdited(tid, title);
}
