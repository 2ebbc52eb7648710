#pragma once

#include "models/mention/mention_page.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

template <typename T>
class MentionService;

// The pages of one mention feed loaded so far: the new (unread) items and the history items of
// every page, each in page order, as the forum split them (an item never moves between them).
//
// One load runs at a time: init() and loadMore() return at once while one runs (isLoading), and
// loadMore() also without a further page. init() replaces both lists by the first page;
// loadMore() appends the next page (nothing is removed or de-duplicated). A failed load keeps
// its sentence in errorMessage(), clears isLoading, notifies and passes its error on; everything
// else keeps its value. Listeners hear when a load starts and when it ends. clear() drops the
// feed of an account that has gone: an answer that arrives after it, or after the view model is
// gone, is dropped. The service must outlive the loads.
template <typename T>
class MentionViewModel : public ChangeNotifier {
public:
    explicit MentionViewModel(MentionService<T>& service, QObject* parent = nullptr);

    const std::optional<QString>& pageStr() const { return m_pageStr; }
    bool hasNextPage() const { return m_hasNextPage; }
    // Loads that completed successfully, first pages and later pages alike.
    int loadCount() const { return m_loadCount; }
    bool isLoading() const { return m_isLoading; }
    // The sentence of the last load when it failed; the next load clears it.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // Shared, never copied per item: a view reads them by reference.
    const QList<T>& newList() const { return m_newList; }
    const QList<T>& oldList() const { return m_oldList; }

    QCoro::Task<> init();
    QCoro::Task<> loadMore();
    // Empties the feed (the counters stay) and makes every load under way stale; notifies.
    void clear();

    static inline const QString firstPageFailureText = QStringLiteral("消息加载失败，请稍后重试。");
    static inline const QString furtherPageFailureText =
        QStringLiteral("加载更多失败，请稍后重试。");

private:
    QCoro::Task<> load(bool firstPage);

    MentionService<T>& m_service;
    std::optional<QString> m_pageStr;
    bool m_hasNextPage = false;
    int m_loadCount = 0;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    // Raised by clear(): a load begun under another generation changes nothing.
    quint64 m_generation = 0;
    QList<T> m_newList;
    QList<T> m_oldList;
};
