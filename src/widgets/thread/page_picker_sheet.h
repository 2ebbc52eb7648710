#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class PagePickerGrid;
class QLabel;
class QSlider;
class QTimer;
class SheetHost;

// The content of the page picker sheet: a header with the title "跳转到页码" and a badge with
// the highlighted page, a slider over all pages (more than one page only) with the badge
// "当前第 N 页", and the grid of pages.
//
// The slider and the arrow keys only move the highlight; letting the slider go scrolls the grid
// to it. A tap on a cell (or Enter) highlights it at once and chooses it kChooseDelayMs later
// (pageChosen); a later tap within the delay replaces the pending page.
//
// Object names: page-picker-heading, page-picker-badge, page-picker-slider,
// page-picker-current, page-picker-grid; the sheet is "page-picker".
class PagePickerSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxCardWidth = 520;
    // The empty strip under the card; a click there closes the sheet.
    static constexpr int kBottomStrip = 80;
    static constexpr int kChooseDelayMs = 150;

    PagePickerSheet(int page, int totalPages, QWidget* parent = nullptr);

    // Opens the picker in a sheet over the window of `context`. A chosen page closes the sheet
    // and then goes to onJump; a dismissed sheet calls nothing. Null without a context.
    static SheetHost* open(QWidget* context, int page, std::function<void(int)> onJump,
                           int totalPages);

    int totalPages() const { return m_totalPages; }
    int highlightedPage() const { return m_highlighted; }
    PagePickerGrid* grid() const { return m_grid; }

Q_SIGNALS:
    void pageChosen(int page);

private:
    void applyStyle();
    void setHighlighted(int page);
    void onSliderChanged(int value);
    void onSliderChangeEnd();
    void onCellTapped(int page);
    void jumpTo(int page);

    int m_totalPages;
    int m_highlighted;
    int m_pending = 0;
    QLabel* m_heading = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_first = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_last = nullptr;
    QLabel* m_current = nullptr;
    PagePickerGrid* m_grid = nullptr;
    QTimer* m_chooseTimer = nullptr;
};
