/*
 * Waiting work sits as single-shot connections to one signal that goes out once; later work skips
 * the signal.
 */
#include "utils/first_frame.h"

void FirstFrame::whenShown(QObject* context, std::function<void()> work)
{
    if (m_shown) {
        work();
        return;
    }
    connect(this, &FirstFrame::shown, context, std::move(work), Qt::SingleShotConnection);
}

void FirstFrame::markShown()
{
    if (m_shown) {
        return;
    }
    // Set before the signal goes out, so work that registers more work from a slot runs it at
    // once.
    m_shown = true;
    Q_EMIT shown();
}
