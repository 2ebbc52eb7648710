#pragma once

#include "widgets/common/coming_soon_page.h"

#include <optional>

class AppContext;

// One private conversation. Not available yet; says so.
class PrivateMessageDetailPage final : public ComingSoonPage {
    Q_OBJECT

public:
    PrivateMessageDetailPage(AppContext& context, qint64 puid, std::optional<QString> title,
                             std::optional<QString> avatar, QWidget* parent = nullptr);

    qint64 puid() const { return m_puid; }
    const std::optional<QString>& title() const { return m_title; }
    const std::optional<QString>& avatar() const { return m_avatar; }

private:
    qint64 m_puid;
    std::optional<QString> m_title;
    std::optional<QString> m_avatar;
};
