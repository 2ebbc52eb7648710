#pragma once

#include "models/user_home/user_home_thread_title.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppContext;
class ThreadEditNotices;
class UserHomeService;

// The signed-in user's favourites of the board, page by page in the forum's order. The list is
// addressed by the user's euid: the identity's, else the profile's (both as they were when the
// page was built), else one lookup of the user's own home by puid, kept until refresh().
//
// One request at a time (isLoading); refresh() is ignored while one runs. A page ends the list
// when the forum's paging says so (page, page size, total and page count all sensible), else
// when its raw count is short of 30. While nothing is visible and the list has not ended, the
// next page is asked for at once, within the same load, so a first page of other boards never
// shows the empty state; after maxEmptyPagesInARow pages in a row that add nothing visible the
// chain stops (isAutoLoadPaused) until resumeAutoLoad() or refresh().
//
// Failures are logged and become the sentence errorMessage(); the entries, the page and the end
// stay. No generation: an answer that arrives after dispose() changes nothing.
class UserFavoritesViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static constexpr int pageSize = 30;
    static constexpr int maxEmptyPagesInARow = 10;
    static inline const QString unresolvedMessage =
        QStringLiteral("未能解析当前用户身份，无法加载收藏列表。");
    static inline const QString loadFailedMessage =
        QStringLiteral("收藏列表加载失败，请稍后重试。");

    UserFavoritesViewModel(std::optional<qint64> identityEuid, std::optional<QString> puid,
                           std::optional<qint64> profileEuid, UserHomeService& service,
                           QObject* parent = nullptr);

    // Over the context's UserHomeService, with the euid and puid of the current identity and
    // the euid of the current profile as they are now, following the context's thread edits;
    // none without the service.
    static UserFavoritesViewModel* fromContext(AppContext& context, QObject* parent = nullptr);

    // The first refresh(), once.
    QCoro::Task<> init();
    QCoro::Task<> refresh();
    QCoro::Task<> loadMore();

    const QList<UserHomeThreadTitle>& threads() const { return m_threads; }
    bool isLoading() const { return m_isLoading; }
    bool isEnd() const { return m_isEnd; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    int page() const { return m_page; }
    const std::optional<QString>& cachedEuid() const { return m_cachedEuid; }
    bool isInitialized() const { return m_isInitialized; }
    bool isInitialLoading() const { return m_threads.isEmpty() && m_isLoading; }
    bool hasInitialLoadError() const { return m_threads.isEmpty() && m_errorMessage.has_value(); }

    bool isAutoLoadPaused() const { return m_emptyInARow >= maxEmptyPagesInARow; }
    void resumeAutoLoad();

    // The entries of the thread tid show its title as an edit saved it; notifies when one
    // changed.
    void showEditedTitle(const QString& tid, const QString& title);
    // Each saved edit of a thread from now on renames its entries.
    void followThreadEdits(ThreadEditNotices& notices);

    struct PagingDecision {
        bool end = false;
        qint64 nextPage = 0;
    };
    // What follows a page: its end, or the number of the next page.
    static PagingDecision decideNextPage(qint64 page, qint64 pageSize, qint64 totalElements,
                                         qint64 totalPage, qint64 rawCount);

private:
    QCoro::Task<std::optional<QString>> resolveAuthorEuid();
    // One page; false when the load must stop (failure or no euid).
    QCoro::Task<bool> loadPage();

    UserHomeService& m_service;
    std::optional<qint64> m_identityEuid;
    std::optional<qint64> m_profileEuid;
    std::optional<QString> m_puid;
    QList<UserHomeThreadTitle> m_threads;
    bool m_isLoading = false;
    bool m_isEnd = false;
    std::optional<QString> m_errorMessage;
    int m_page = 1;
    std::optional<QString> m_cachedEuid;
    bool m_isInitialized = false;
    int m_emptyInARow = 0;
};
