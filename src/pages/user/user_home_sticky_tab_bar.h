#pragma once

#include <QWidget>

class UserHomeDisplaySelectWidget;

// The user home's tab selector pinned at the top of the screen while the list scrolls under it:
// the selector centred on the page colour, with a bottom border line (outline variant at 30%).
class UserHomeStickyTabBar final : public QWidget {
    Q_OBJECT

public:
    explicit UserHomeStickyTabBar(QWidget* parent = nullptr);

    UserHomeDisplaySelectWidget* selector() const { return m_selector; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    UserHomeDisplaySelectWidget* m_selector;
};
