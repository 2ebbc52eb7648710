#include "pages/composer/create_thread_page.h"

CreateThreadPage::CreateThreadPage(AppContext&, std::optional<QString> editTid, QWidget* parent)
    : ComingSoonPage(QStringLiteral("create-thread-page"), QStringLiteral("发帖"), parent)
    , m_editTid(std::move(editTid))
{}
