#include "support/gift_test_forum.h"
#include "support/try_hang_guard.h"

#include <QTest>

void GiftTestForum::reset(GiftTestEnvironment::Parts parts)
{
    m_environment.reset();
    m_forum.reset();
    m_environment = std::make_unique<GiftTestEnvironment>(m_forum, parts);
}

void GiftTestForum::clear()
{
    if (m_environment && m_environment->images) {
        QTRY_COMPARE(m_environment->images->pendingLoadCount(), 0);
    }
    m_environment.reset();
}
