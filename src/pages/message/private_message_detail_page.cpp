#include "pages/message/private_message_detail_page.h"

PrivateMessageDetailPage::PrivateMessageDetailPage(AppContext&, qint64 puid,
                                                   std::optional<QString> title,
                                                   std::optional<QString> avatar, QWidget* parent)
    : ComingSoonPage(QStringLiteral("private-message-detail-page"), QStringLiteral("私信"), parent)
    , m_puid(puid)
    , m_title(std::move(title))
    , m_avatar(std::move(avatar))
{
    setDetails(m_title.value_or(QString()));
}
