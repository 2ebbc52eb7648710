#include "pages/thread/thread_page.h"

ThreadPage::ThreadPage(AppContext&, QString tid, int page, std::optional<QString> targetPid,
                       std::optional<QString> onlyEuid, std::optional<QString> onlyPuid,
                       QWidget* parent)
    : ComingSoonPage(QStringLiteral("thread-page"), QStringLiteral("帖子详情"), parent)
    , m_tid(std::move(tid))
    , m_page(page)
    , m_targetPid(std::move(targetPid))
    , m_onlyEuid(std::move(onlyEuid))
    , m_onlyPuid(std::move(onlyPuid))
{
    setDetails(QStringLiteral("帖子 ") + m_tid);
}
