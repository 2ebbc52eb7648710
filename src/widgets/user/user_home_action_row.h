#pragma once

#include <QWidget>

// Two buttons of equal width side by side, or stacked at full width when narrow. Both are as
// tall as the taller of buttonHeight and what the style asks of either (a style sheet's minimum
// height counts its border on top), so neither is ever cut by the row.
class UserHomeActionRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int gap = 12;
    static constexpr int sideBySideFrom = 320;
    static constexpr int buttonHeight = 40;

    UserHomeActionRow(QWidget* first, QWidget* second, QWidget* parent = nullptr);

    bool isSideBySide() const { return width() >= sideBySideFrom; }
    // The height both buttons get.
    int rowButtonHeight() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();

    QWidget* m_first;
    QWidget* m_second;
};
