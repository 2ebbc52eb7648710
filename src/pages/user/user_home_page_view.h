#pragma once

#include "models/user_home/user_home.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppContext;
class CurrentUserIdentityController;
class ImageLoader;
class NotifierPagedListAdapter;
class PageScaffold;
class PagedListBody;
class QPropertyAnimation;
class QStackedLayout;
class ReplyJumpController;
class UserHomeDisplaySelectWidget;
class UserHomeInfoWidget;
class UserHomeStickyTabBar;
class UserHomeViewModel;

// The screen of a user home. Until the home is read (or when it failed to load) it is the
// loading page: a spinner and the floating back button. Then one scroll view holds a back bar,
// the profile card (16 around it), the tab selector (60 high; a copy of it stays pinned at the
// top, with its bottom border, once the list scrolls under it) and the current tab's list,
// which loads its next page within 200 of its end and after every layout that leaves it short.
// A tab change scrolls to the list's start (the card's height plus 32, over 300 ms). A reply
// opens its thread at that reply through the screen's own jump controller, which goes with the
// screen. Back pops, or goes to the thread list.
class UserHomePageView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int loadMoreDistance = 200;
    static constexpr int tabBarHeight = 60;
    static constexpr int backBarHeight = 56;
    static constexpr int scrollMs = 300;

    // The view takes the model over.
    UserHomePageView(UserHomeViewModel* model, AppContext& context, QWidget* parent = nullptr);
    ~UserHomePageView() override;

    UserHomeViewModel* viewModel() const { return m_model; }
    PagedListBody* body() const { return m_body; }
    UserHomeInfoWidget* infoCard() const { return m_info; }
    UserHomeDisplaySelectWidget* tabBar() const { return m_tabBar; }
    UserHomeStickyTabBar* stickyTabBar() const { return m_sticky; }
    PageScaffold* loadingPage() const { return m_loading; }

    // The scroll offset where the list starts: the card's height plus 32, within 0 and the
    // maximum; 0 without a card.
    static int contentStartOffset(std::optional<int> cardHeight, int maximum);
    int contentStartOffset() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void buildContent();
    void syncSticky();
    void syncEmptyPanel();
    void scrollToContentStart();
    void selectTab(DisplayStatus status);
    void handleBack();
    void handleReplyTap(const UserHomeReply& reply);
    std::optional<QString> currentPuid() const;

    UserHomeViewModel* m_model;
    QPointer<CurrentUserIdentityController> m_identity;
    ImageLoader* m_images;
    ReplyJumpController* m_replyJump;
    QStackedLayout* m_stack;
    PageScaffold* m_loading;
    QWidget* m_content = nullptr;
    NotifierPagedListAdapter* m_adapter = nullptr;
    PagedListBody* m_body = nullptr;
    UserHomeInfoWidget* m_info = nullptr;
    UserHomeDisplaySelectWidget* m_tabBar = nullptr;
    QWidget* m_tabHolder = nullptr;
    UserHomeStickyTabBar* m_sticky = nullptr;
    QPropertyAnimation* m_scrollAnimation = nullptr;
    // The rows the list draws now.
    DisplayStatus m_rowsTab = DisplayStatus::threads;
    QList<UserHomeThreadTitle> m_threadRows;
    QList<UserHomeReply> m_replyRows;
    std::optional<QString> m_shownPuid;
};
