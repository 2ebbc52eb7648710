#pragma once

#include "widgets/common/coming_soon_page.h"

#include <optional>

class AppContext;

// One thread, page by page. Not available yet; says so.
class ThreadPage final : public ComingSoonPage {
    Q_OBJECT

public:
    ThreadPage(AppContext& context, QString tid, int page, std::optional<QString> targetPid,
               std::optional<QString> onlyEuid, std::optional<QString> onlyPuid,
               QWidget* parent = nullptr);

    const QString& tid() const { return m_tid; }
    int page() const { return m_page; }
    const std::optional<QString>& targetPid() const { return m_targetPid; }
    const std::optional<QString>& onlyEuid() const { return m_onlyEuid; }
    const std::optional<QString>& onlyPuid() const { return m_onlyPuid; }

private:
    QString m_tid;
    int m_page;
    std::optional<QString> m_targetPid;
    std::optional<QString> m_onlyEuid;
    std::optional<QString> m_onlyPuid;
};
