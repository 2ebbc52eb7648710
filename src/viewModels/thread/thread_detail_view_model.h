#pragma once

#include "models/author_identity.h"
#include "models/thread/thread_detail.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppContext;
class ThreadDetailService;
class ThreadEditNotices;

enum class ThreadDetailState { initial, loading, loaded, error };

// "ThreadDetailState.loaded"
QString threadDetailStateName(ThreadDetailState state);

// The page, author filter and loaded page of one open thread page. Only threads of the board
// are shown; a thread of another board ends in an intercept message.
class ThreadDetailViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static constexpr int boardTopicId = 788;
    static inline const QString otherBoardMessage = QStringLiteral("仅支持打开崩版");

    // A target made of blanks counts as none; a page below 1 becomes 1. Loads nothing yet.
    ThreadDetailViewModel(std::optional<AuthorIdentity> authorIdentity, int page,
                          std::optional<QString> targetPid, ThreadDetailService& service,
                          QString tid, QObject* parent = nullptr);
    // The same over the context's ThreadDetailService; throws std::logic_error without one.
    // Follows the context's thread edits.
    ThreadDetailViewModel(AppContext& context, std::optional<AuthorIdentity> authorIdentity,
                          int page, std::optional<QString> targetPid, QString tid,
                          QObject* parent = nullptr);
    // The service keeps the thread's pages only while a model shows it.
    ~ThreadDetailViewModel() override;

    const QString& tid() const { return m_tid; }
    ThreadDetailState state() const { return m_state; }
    // The page shown; absent until the first success.
    const std::optional<ThreadDetail>& detail() const { return m_detail; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& interceptMessage() const { return m_interceptMessage; }
    const std::optional<QString>& targetPid() const { return m_targetPid; }
    int page() const { return m_page; }
    const std::optional<AuthorIdentity>& authorIdentity() const { return m_authorIdentity; }

    int totalPages() const;
    bool canGoNext() const;
    // The puid of the main post's author.
    std::optional<QString> opPuid() const;
    // The filter shows the main post's author only.
    bool isOnlyOp() const;

    // Each completes once its load has been applied, or dropped for a newer one.
    QCoro::Task<> loadInitial();
    // The current page, bypassing the page cache.
    QCoro::Task<> refresh();
    QCoro::Task<> jumpToPage(int page, bool forceRefresh = false);
    QCoro::Task<> applyAuthorFilter(AuthorIdentity identity);
    QCoro::Task<> clearAuthorFilter();

    // A saved edit of this thread loads its first page again, bypassing the page cache.
    void followThreadEdits(ThreadEditNotices& notices);

    // Forgets the thread's cached pages; the page shown stays.
    void invalidateCache();

    // One-shot values: each is given once, then cleared.
    std::optional<QString> consumeTargetPid();
    std::optional<QString> consumeInterceptMessage();
    // The failure of a load made while a page was shown; the page and filter went back to the
    // ones of that page.
    std::optional<QString> consumeLoadFailureMessage();

private:
    QCoro::Task<> loadPage(int page, bool forceRefresh);

    ThreadDetailService& m_service;
    QString m_tid;
    ThreadDetailState m_state = ThreadDetailState::initial;
    std::optional<ThreadDetail> m_detail;
    // The filter the shown page was loaded with.
    std::optional<AuthorIdentity> m_detailAuthorIdentity;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_interceptMessage;
    std::optional<QString> m_loadFailureMessage;
    std::optional<QString> m_targetPid;
    int m_page = 1;
    std::optional<AuthorIdentity> m_authorIdentity;
    // Only the newest load's result is applied.
    quint64 m_generation = 0;
};
