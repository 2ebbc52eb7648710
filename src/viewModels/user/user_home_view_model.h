#pragma once

#include "models/author_identity.h"
#include "models/user_home/user_home.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppContext;
class ThreadEditNotices;
class UserHomeService;

// One forum user's home: the profile read once, and the user's threads, replies and
// recommended threads, each loaded page by page (30, 20 and 30 entries a page) with its own
// page number, loading flag and end flag. The lists live in userHome() and every change
// replaces it by a copy.
//
// A loader does nothing at its end, while it loads or before the home is read. It appends the
// board's entries of the answer; a page whose raw count (before the board filter) is full
// advances the page number, a shorter one ends the list. The replies send the cursor of the
// last answer ("0" first). A failed page clears its flag, notifies and passes the failure on;
// a failed home leaves userHome() none and passes it on. There is no generation: an answer that
// arrives after dispose() is dropped and changes nothing.
//
// Pages of other boards add nothing visible: after maxEmptyPagesInARow such pages in a row the
// tab's automatic loading pauses (isAutoLoadPaused) until resumeAutoLoad() or a tab change, so
// an endless answer of other boards cannot loop.
class UserHomeViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static constexpr int threadsPageSize = 30;
    static constexpr int recommendsPageSize = 30;
    static constexpr int repliesPageSize = 20;
    static constexpr int maxEmptyPagesInARow = 10;

    UserHomeViewModel(UserHomeService& service, AuthorIdentity identity, QObject* parent = nullptr);
    // Over the context's UserHomeService, following the context's thread edits; none when it
    // has no UserHomeService.
    static UserHomeViewModel* fromContext(AppContext& context, const AuthorIdentity& identity,
                                          QObject* parent = nullptr);

    // Reads the home, then the first threads page, then notifies.
    QCoro::Task<> init();
    QCoro::Task<> loadMoreThreads();
    QCoro::Task<> loadMoreReplies();
    QCoro::Task<> loadMoreRecommends();
    // The loader of the tab.
    QCoro::Task<> loadMore(DisplayStatus tab);
    // The same, unless the tab's automatic loading is paused.
    QCoro::Task<> loadMoreUnlessPaused(DisplayStatus tab);

    // Switches the tab; starts its loader without waiting when its list is empty.
    void changeDisplayTo(DisplayStatus status);

    const std::optional<UserHome>& userHome() const { return m_userHome; }
    const AuthorIdentity& identity() const { return m_identity; }
    DisplayStatus displayStatus() const { return m_displayStatus; }

    int threadsPage() const { return m_threads.page; }
    int recommendsPage() const { return m_recommends.page; }
    int repliesPage() const { return m_replies.page; }
    const QString& lastMaxTime() const { return m_lastMaxTime; }
    bool isLoading(DisplayStatus tab) const { return state(tab).loading; }
    bool isEnd(DisplayStatus tab) const { return state(tab).end; }
    // The tab's last load failed; its next load clears this.
    bool hasFailed(DisplayStatus tab) const { return state(tab).failed; }
    // The entries the tab shows.
    qsizetype entryCount(DisplayStatus tab) const;

    bool isAutoLoadPaused(DisplayStatus tab) const
    {
        return state(tab).emptyInARow >= maxEmptyPagesInARow;
    }
    // The reader scrolled: the tab may load on its own again.
    void resumeAutoLoad(DisplayStatus tab);

    // The thread and recommend entries of the thread tid, and the replies in it, show its title
    // as an edit saved it; notifies when one changed.
    void showEditedTitle(const QString& tid, const QString& title);
    // Each saved edit of a thread from now on renames its entries.
    void followThreadEdits(ThreadEditNotices& notices);

private:
    struct TabState {
        int page = 1;
        bool loading = false;
        bool end = false;
        bool failed = false;
        int emptyInARow = 0;
    };

    TabState& state(DisplayStatus tab);
    const TabState& state(DisplayStatus tab) const;
    // Appends the answer's entries to the tab's list of the current home.
    void finishPage(DisplayStatus tab, qint64 rawCount, int pageSize, qsizetype added);

    UserHomeService& m_service;
    AuthorIdentity m_identity;
    std::optional<UserHome> m_userHome;
    DisplayStatus m_displayStatus = DisplayStatus::threads;
    TabState m_threads;
    TabState m_recommends;
    TabState m_replies;
    QString m_lastMaxTime = QStringLiteral("0");
};
