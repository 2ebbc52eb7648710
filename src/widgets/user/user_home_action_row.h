#pragma once

#include <QWidget>

// Two buttons of equal width side by side, or stacked at full width when narrow.
class UserHomeActionRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int gap = 12;
    static constexpr int sideBySideFrom = 320;
    static constexpr int buttonHeight = 40;

    UserHomeActionRow(QWidget* first, QWidget* second, QWidget* parent = nullptr);

    bool isSideBySide() const { return width() >= sideBySideFrom; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_first;
    QWidget* m_second;
};
