#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class PageAppBar;
class QLabel;
class QPushButton;

// Shown for a location that cannot be opened: the reason, the router's own text when there is
// one, and a way back to the thread list.
class RouteErrorPage final : public QWidget {
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("页面无法打开"); }

    RouteErrorPage(const QString& message, const std::optional<QString>& details = std::nullopt,
                   QWidget* parent = nullptr);

    QString message() const;
    std::optional<QString> details() const { return m_details; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyStyle();

    std::optional<QString> m_details;
    PageAppBar* m_appBar;
    QLabel* m_messageLabel;
    QLabel* m_detailsLabel;
    QPushButton* m_homeButton;
};
