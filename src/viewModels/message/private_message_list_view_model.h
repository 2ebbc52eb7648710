#pragma once

#include "models/private_message/private_message_list.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class PrivateMessageListService;

// The user's conversations, page by page, optionally only the unread ones.
//
// refresh() (and init()) loads page 1 afresh; loadMore() appends nextPage(). Both return at once
// while a load runs, loadMore() also at the end of the list. A further page keeps the first
// occurrence of each conversation (by sid): a loaded conversation keeps its place and content.
// After a page, nextPage() is the page block's nextPage when above its pageNum, else pageNum + 1,
// and the list has reached its end when isEnd is set or fewer than 10 conversations came.
// Every successful load raises loadVersion().
//
// A failed load keeps the conversations and nextPage() (loadMore() asks for the same page
// again), sets errorMessage() to a sentence and writes the error to the debug log; no failure
// reaches the caller. clearState() (signing out) raises generation(): the answer of a load that
// began before it is dropped without touching anything, and so is an answer that arrives after
// the view model is gone. Listeners hear when a load starts and ends and of every change.
class PrivateMessageListViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static constexpr int pageSize = 10;
    static inline const QString firstPageFailureText =
        QStringLiteral("消息列表加载失败，请稍后重试。");
    static inline const QString loadMoreFailureText = QStringLiteral("加载更多失败，请稍后重试。");

    explicit PrivateMessageListViewModel(PrivateMessageListService& service,
                                         QObject* parent = nullptr);
    ~PrivateMessageListViewModel() override;

    bool unreadOnly() const { return m_unreadOnly; }
    // The conversations of all pages loaded, with the page block of the last one.
    const std::optional<PrivateMessageList>& messageList() const { return m_messageList; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    int loadVersion() const { return m_loadVersion; }
    bool hasReachedEnd() const { return m_hasReachedEnd; }
    qint64 nextPage() const { return m_nextPage; }
    int generation() const { return m_generation; }

    QCoro::Task<> init() { return refresh(); }
    QCoro::Task<> refresh();
    QCoro::Task<> loadMore();
    // Switches the filter and reloads (the reload is skipped while a load runs).
    QCoro::Task<> setUnreadOnly(bool unreadOnly);
    // Drops everything after a sign-out; keeps the filter and loadVersion.
    void clearState();

private:
    QCoro::Task<> fetchPage(qint64 page, bool reset);

    PrivateMessageListService& m_service;
    bool m_unreadOnly = false;
    std::optional<PrivateMessageList> m_messageList;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    int m_loadVersion = 0;
    bool m_hasReachedEnd = false;
    qint64 m_nextPage = 1;
    int m_generation = 0;
};
