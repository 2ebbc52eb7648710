#pragma once

#include "models/author_identity.h"
#include "models/thread/single_reply_floor.h"
#include "pages/thread/thread_page_scroll_aids.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/pager_state.h"
#include "widgets/thread/reply_floor.h"
#include "widgets/thread/thread_lighted_replies_section.h"
#include "widgets/thread/thread_main_floor_widget.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppContext;
class LazyCardColumn;
class PagePill;
class PagePillActionButton;
class PullToRefresh;
class QScrollArea;
class QVBoxLayout;
class ScrollContentSizer;
class ScrollKeys;
class ThreadAuthorFilterBanner;
class ThreadBottomBar;
class ThreadBottomBarSlot;
class ThreadPageActions;
class ThreadPageLoadingCover;
class ThreadPageReplyFlow;
class ThreadPaginationBar;
class ThreadQuickScrollButton;
class ThreadRepliesSectionDivider;
class ThreadReplyButton;
class ThreadReplyInteractions;
class ThreadTitleWidget;

// The thread page once a page of the thread is loaded: the pinned title header over the page
// column (filter banner, pagination bars, main post, lighted replies, divider, the reply floors
// built as they scroll into view), under the column a row with the page pill, its refresh button
// and the quick-scroll buttons (so that they never cover the text), the loading cover, the reply
// button at the end of the bottom action bar and the place of that bar. It draws the view model's state
// (rebuild) and turns the reader's paging, filter and scrolling into view-model calls.
//
// The reader's keys are the kit's (ScrollKeys): Home and End jump to the column's edges and F5
// refreshes the page as the refresh button does, so never while a load runs.
class ThreadPageBody final : public QWidget {
    Q_OBJECT

public:
    ThreadPageBody(AppContext& context, ThreadDetailViewModel& model, QWidget* parent = nullptr);
    ~ThreadPageBody() override;

    // Draws the view model's page; call only while it has one.
    void rebuild();

    ThreadPageScrollAids& scrollAids() const { return *m_aids; }
    ThreadPageActions& actions() const { return *m_actions; }
    ThreadPageReplyFlow& replyFlow() const { return *m_replyFlow; }
    // The lights and gifts of the replies shown: their view model and the sheets they open.
    ThreadReplyInteractions& interactions() const { return *m_interactions; }
    QScrollArea* scrollArea() const { return m_scroll; }
    ThreadBottomBarSlot* bottomBarSlot() const { return m_bottomSlot; }
    // The floor card of a reply of the page while it is built; lit and count changes go to it
    // through ReplyFloor::setConfig.
    ReplyFloor* floorForPid(const QString& pid) const;
    ThreadLightedRepliesSection* lightedSection() const { return m_lighted; }
    double maxContentWidth() const { return m_maxContentWidth; }

    void jumpToPage(int page);
    void applyAuthorFilter(const AuthorIdentity& identity);
    void clearAuthorFilter();
    void refresh();

Q_SIGNALS:
    void backRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildContent(const ThreadDetail& detail);
    void syncPagination();
    void syncMainFloor(const ThreadDetail& detail);
    void syncLightedSection(const ThreadDetail& detail);
    void syncFloors(const ThreadDetail& detail);
    void syncBottomBar();
    ReplyFloorConfig floorConfig(qsizetype index) const;
    ReplyFloor* makeFloor(qsizetype index, QWidget* column);
    void connectPostSignals(QObject* source);
    void openUserHome(const AuthorIdentity& identity);
    void applyWidth();
    void placeChildren();
    void placeFloatingButtons();
    void syncContentSize();
    void syncStickyHeader();
    void applyQuickScrollFlags(QuickScrollFlags flags);
    void runAfterClick(std::function<void()> action);
    std::optional<QString> currentUserPuid() const;

    AppContext& m_context;
    ThreadDetailViewModel& m_viewModel;

    ThreadTitleWidget* m_header;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
    ScrollContentSizer* m_sizer = nullptr;
    ThreadAuthorFilterBanner* m_banner;
    ThreadPaginationBar* m_topBar;
    QWidget* m_mainSlot;
    QPointer<ThreadMainFloorWidget> m_mainFloor;
    QWidget* m_anchor;
    QWidget* m_lightedSlot;
    QPointer<ThreadLightedRepliesSection> m_lighted;
    ThreadRepliesSectionDivider* m_divider;
    LazyCardColumn* m_floors;
    ThreadPaginationBar* m_bottomBar;
    PagePill* m_pill;
    PagePillActionButton* m_refresh;
    ThreadPageLoadingCover* m_cover;
    ThreadBottomBarSlot* m_bottomSlot;
    ThreadBottomBar* m_actionBar = nullptr;
    bool m_syncingActionBar = false;
    ThreadQuickScrollButton* m_scrollTopButton;
    ThreadQuickScrollButton* m_scrollRepliesButton;
    ThreadQuickScrollButton* m_scrollBottomButton;
    ThreadReplyButton* m_replyButton;
    PullToRefresh* m_pullToRefresh;
    ScrollKeys* m_scrollKeys;
    ThreadPageScrollAids* m_aids;
    ThreadPageActions* m_actions;
    ThreadPageReplyFlow* m_replyFlow;
    ThreadReplyInteractions* m_interactions;

    // The floors shown, with the page they belong to.
    QList<SingleReplyFloor> m_replies;
    int m_repliesPage = 1;
    QHash<QString, QPointer<ReplyFloor>> m_floorByPid;
    double m_maxContentWidth;
    ThreadDetailState m_lastState = ThreadDetailState::initial;
    std::optional<PagerState> m_pagination;
};
