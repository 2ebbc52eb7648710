#include "pages/thread/thread_list_page.h"

ThreadListPage::ThreadListPage(AppContext&, QWidget* parent)
    : ComingSoonPage(QStringLiteral("thread-list-page"), QStringLiteral("帖子"), parent)
{}
