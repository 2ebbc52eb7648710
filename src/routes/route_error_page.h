#pragma once

#include "widgets/common/page_scaffold.h"

#include <QString>

#include <optional>

class StatePanel;

// Shown for a location that cannot be opened: the reason, the router's own text when there is
// one, and a way back to the thread list.
class RouteErrorPage final : public PageScaffold {
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("页面无法打开"); }

    RouteErrorPage(const QString& message, const std::optional<QString>& details = std::nullopt,
                   QWidget* parent = nullptr);

    QString message() const { return m_message; }
    std::optional<QString> details() const { return m_details; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_message;
    std::optional<QString> m_details;
};
