#pragma once

#include <QWidget>

class CrossFadeSwitcher;
class PinnedShortcutButton;
class PinnedThreadShortcutsViewModel;
class QLineEdit;
class SortSegmentedButton;
class ThreadBoardTabs;
class ThreadListViewModel;
class TopBarPillButton;
class TopBarSearchField;

// The home screen's app bar: board tabs, then the pinned-thread button, the sort switch (or the
// essence note) and the search button; the search field replaces that row while the search is
// open, and stands alone while a search is shown. The page owns the search state and tells the
// bar with setSearchState; the bar reports the user's search actions through its signals. The
// pinned-thread button shows and forwards to the pinned thread view model: a tap opens the
// pinned thread (openThreadRequested), a remove request asks "pinned-shortcut-remove" first, and
// the bar shows that view model's messages.
class TopBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int fullHeight = 126;
    static constexpr int searchOnlyHeight = 70;
    // Narrower than this inside the side insets, the side buttons show icons only; so they do
    // too when their labels would leave the sort switch (or the essence note) less than the
    // width of its own labels.
    static constexpr int narrowWidth = 420;

    TopBar(ThreadListViewModel& model, PinnedThreadShortcutsViewModel& pinned,
           QWidget* parent = nullptr);
    ~TopBar() override;

    void setSearchState(bool expanded, bool active);
    QLineEdit* searchEdit() const;
    bool isNarrow() const { return m_narrow; }

Q_SIGNALS:
    void toggleSearchRequested();
    void collapseSearchRequested();
    void searchSubmitted(const QString& text);
    void openThreadRequested(const QString& tid);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncWithModel();
    void syncWithPinned();
    void updateWidthForm();
    void removePinnedShortcut();

    ThreadListViewModel& m_model;
    PinnedThreadShortcutsViewModel& m_pinnedModel;
    ThreadBoardTabs* m_tabs;
    CrossFadeSwitcher* m_controls;
    QWidget* m_collapsedRow;
    QWidget* m_leftSlot;
    QWidget* m_rightSlot;
    PinnedShortcutButton* m_pinned;
    CrossFadeSwitcher* m_center;
    SortSegmentedButton* m_sort;
    TopBarPillButton* m_searchButton;
    TopBarSearchField* m_searchField;
    bool m_narrow = false;
};
