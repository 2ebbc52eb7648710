#pragma once

#include "models/message/single_follower.h"
#include "viewModels/list/paged_list_view_model_base.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppContext;
class MessageFollowerListService;

// The followers page's reminders for one signed-in user (the puid is fixed at construction):
// the new followers and the earlier ones, each list kept in the forum's order, paged by the
// forum's cursor. An appended paged list whose rows are the new followers followed by the
// earlier ones.
//
// One load at a time: while one runs, refresh() and loadMore() return at once. A refresh loads
// the first page in place of both lists; loadMore() appends the next page to each list,
// keeping the first reminder of each id. The end is reached unless the page says more follow,
// its earlier list is not empty and it gives a cursor; loadMore() with a blank cursor also
// ends the list. Listeners hear when a load starts and when it has ended.
//
// A failure keeps the lists, the cursor and the end as they were, is logged, and becomes one of
// three sentences: a first load, a refresh over followers shown, a further page. Only the
// first of them replaces the list (the model's error()); the others are errorMessage() for the
// page to show above the rows. An answer that arrives after disposal changes nothing.
class MessageFollowerListViewModel final : public PagedListViewModelBase {
    Q_OBJECT

public:
    static inline const QString initialLoadFailed =
        QStringLiteral("关注列表加载失败，请稍后重试。");
    static inline const QString refreshFailed = QStringLiteral("刷新关注列表失败，请稍后重试。");
    static inline const QString loadMoreFailed = QStringLiteral("加载更多关注失败，请稍后重试。");

    MessageFollowerListViewModel(MessageFollowerListService& service, QString puid,
                                 QObject* parent = nullptr);
    // Over the context's MessageFollowerListService; none when it has none.
    static MessageFollowerListViewModel* fromContext(AppContext& context, const QString& puid,
                                                     QObject* parent = nullptr);

    // The first load, right after construction; and the same for the full-page retry.
    QCoro::Task<> init();
    QCoro::Task<> retryInitialLoad();
    QCoro::Task<> refresh() override;
    QCoro::Task<> loadMore() override;

    const QString& puid() const { return m_puid; }
    const QList<SingleFollower>& newFollowers() const { return m_newFollowers; }
    const QList<SingleFollower>& historyFollowers() const { return m_historyFollowers; }
    qsizetype itemCount() const override
    {
        return m_newFollowers.size() + m_historyFollowers.size();
    }
    bool hasLoadedOnce() const { return m_loadedOnce; }
    bool hasReachedEnd() const { return m_reachedEnd; }
    const std::optional<QString>& nextCursor() const { return m_nextCursor; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // Mutual follows among the new and the earlier followers (one in both lists counts twice).
    int mutualFollowCount() const;
    // A load has ended, it failed, nothing is held and none runs.
    bool hasInitialLoadError() const;

    // The held list followed by the new one, keeping the first reminder of each id.
    static QList<SingleFollower> mergeFollowers(const QList<SingleFollower>& held,
                                                const QList<SingleFollower>& incoming);

private:
    QCoro::Task<> fetchPage(std::optional<QString> cursor, bool isRefresh);

    MessageFollowerListService& m_service;
    QString m_puid;
    bool m_loadedOnce = false;
    bool m_reachedEnd = false;
    std::optional<QString> m_nextCursor;
    std::optional<QString> m_errorMessage;
    QList<SingleFollower> m_newFollowers;
    QList<SingleFollower> m_historyFollowers;
};
