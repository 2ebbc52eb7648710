#pragma once

#include <QWidget>

class PageAppBar;
class QLabel;

// A page of a feature that is not available yet: its title and a plain note saying so.
class ComingSoonPage : public QWidget {
    Q_OBJECT

public:
    ComingSoonPage(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    PageAppBar* appBar() const { return m_appBar; }
    // Shown under the main note, e.g. what the page will be about.
    void setDetails(const QString& details);

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    PageAppBar* m_appBar;
    QWidget* m_icon;
    QLabel* m_headline;
    QLabel* m_message;
    QLabel* m_details;
};
