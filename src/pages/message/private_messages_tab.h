#pragma once

#include "widgets/common/deferred_widget.h"

#include <QWidget>

#include <memory>

class ChoiceChip;
class ClampedLabel;
class ImageLoader;
class NotifierPagedListAdapter;
class PagedListBody;
class PrivateMessageListViewModel;
class QPushButton;
class QStackedWidget;
class StatePanel;
struct PrivateMessagePeek;

// The conversations tab of the messages page. Signed out: only the login-required view.
// Signed in: the toolbar (what is shown, the "仅看未读" chip, disabled while a load runs, and how
// many conversations are loaded) over the page's loading, error or empty state while nothing is
// loaded, else the inline error (when the last load failed) and the conversations, one card
// each, with the footer. Scrolling within 180 of the end, or a layout that leaves the end that
// near, loads the next page. Pulling down reloads page 1. Taps leave as signals.
class PrivateMessagesTab final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLoadMoreDistance = 180;

    PrivateMessagesTab(PrivateMessageListViewModel& model, ImageLoader* loader, bool loggedIn,
                       QWidget* parent = nullptr);
    ~PrivateMessagesTab() override;

    void setLoggedIn(bool loggedIn);
    bool isLoggedIn() const { return m_loggedIn; }

    PagedListBody* body() const { return m_body; }
    // Built when asked for.
    StatePanel* loginRequired() const { return m_login.get(); }
    ChoiceChip* unreadOnlyChip() const { return m_chip; }
    QWidget* inlineError() const { return m_inlineError; }

Q_SIGNALS:
    void conversationTapped(const PrivateMessagePeek& conversation);
    void loginRequested();

private:
    void sync();
    // The empty state's texts follow the filter.
    void syncEmptyPanel(StatePanel& empty) const;

    PrivateMessageListViewModel& m_model;
    std::unique_ptr<NotifierPagedListAdapter> m_adapter;
    bool m_loggedIn = false;
    QStackedWidget* m_stack;
    DeferredWidget<StatePanel> m_login;
    PagedListBody* m_body;
    ClampedLabel* m_toolbarLine;
    ChoiceChip* m_chip;
    ClampedLabel* m_loadedCount;
    QWidget* m_inlineError;
    ClampedLabel* m_inlineErrorText;
};
