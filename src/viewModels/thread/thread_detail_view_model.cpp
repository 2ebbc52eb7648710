/*
 * Loads a thread page by page, with an optional author filter, and keeps the last good page while
 * another one loads or fails. The navigation and filter methods set the wanted page and filter and
 * then go through loadPage, which numbers each load so that only the newest one may change the
 * state. The page on screen and the filter it was loaded with are kept together, so a failed load
 * can return to them. Messages meant to be shown once are fetched with the consume methods, which
 * empty them. The thread is held in the service from construction to destruction.
 */
#include "viewModels/thread/thread_detail_view_model.h"

#include "network/failure_reason.h"
#include "services/thread/thread_detail_service.h"
#include "services/thread/thread_edit_notices.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

QString threadDetailStateName(ThreadDetailState state)
{
    switch (state) {
    case ThreadDetailState::initial:
        return QStringLiteral("ThreadDetailState.initial");
    case ThreadDetailState::loading:
        return QStringLiteral("ThreadDetailState.loading");
    case ThreadDetailState::loaded:
        return QStringLiteral("ThreadDetailState.loaded");
    case ThreadDetailState::error:
        return QStringLiteral("ThreadDetailState.error");
    }
    // Reached only by a value outside the enumeration; gives a null string.
    return QString();
}

ThreadDetailViewModel::ThreadDetailViewModel(std::optional<AuthorIdentity> authorIdentity, int page,
                                             std::optional<QString> targetPid,
                                             ThreadDetailService& service, QString tid,
                                             QObject* parent)
    : ChangeNotifier(parent)
    , m_service(service)
    , m_tid(std::move(tid))
    , m_targetPid(text::trimOrAbsent(targetPid))
    , m_page(std::max(page, 1))
    , m_authorIdentity(std::move(authorIdentity))
{
    // Paired with releaseThread in the destructor, so m_tid must stay the same for the whole
    // lifetime.
    m_service.holdThread(m_tid);
}

ThreadDetailViewModel::ThreadDetailViewModel(AppContext& context,
                                             std::optional<AuthorIdentity> authorIdentity, int page,
                                             std::optional<QString> targetPid, QString tid,
                                             QObject* parent)
    : ThreadDetailViewModel(std::move(authorIdentity), page, std::move(targetPid),
                            context.read<ThreadDetailService>(), std::move(tid), parent)
{
    // Without the notices in the context the view model works the same but does not reload after
    // an edit.
    if (auto* notices = context.tryRead<ThreadEditNotices>()) {
        followThreadEdits(*notices);
    }
}

void ThreadDetailViewModel::followThreadEdits(ThreadEditNotices& notices)
{
    // The first page, where the thread's own post is, comes again from the forum.
    connect(&notices, &ThreadEditNotices::threadEdited, this, [this](const QString& tid) {
        // Forced, because jumpToPage does nothing when page 1 is already loaded. The author filter
        // stays as it is.
        if (tid == m_tid && !isDisposed()) {
            detach(jumpToPage(1, true), this, QStringLiteral("reload a thread after its edit"));
        }
    });
}

ThreadDetailViewModel::~ThreadDetailViewModel()
{
    m_service.releaseThread(m_tid);
}

int ThreadDetailViewModel::totalPages() const
{
    if (!m_detail) {
        return 1;
    }
    // A negative count is taken as 0, and an empty thread still has one page. The sum is done in
    // 64 bits so that a count near the int limit cannot overflow.
    const qint64 count = std::max(m_detail->count, 0);
    const qint64 size = ThreadDetail::defaultPageSize;
    // Rounds up: if a page held 20 replies, 40 would give (40 + 19) / 20 = 2 pages and 41 would
    // give 60 / 20 = 3.
    return int(std::max<qint64>(1, (count + size - 1) / size));
}

bool ThreadDetailViewModel::canGoNext() const
{
    return m_page < totalPages();
}

std::optional<QString> ThreadDetailViewModel::opPuid() const
{
    if (!m_detail) {
        return std::nullopt;
    }
    return m_detail->thread.meta.author.puid;
}

bool ThreadDetailViewModel::isOnlyOp() const
{
    // Compares the wanted filter with the author of the page on screen, so without a loaded page
    // the answer is false even when a filter is set.
    return m_authorIdentity && m_detail &&
           m_authorIdentity->matchesAuthor(m_detail->thread.meta.author);
}

QCoro::Task<> ThreadDetailViewModel::loadInitial()
{
    return loadPage(m_page, false);
}

QCoro::Task<> ThreadDetailViewModel::refresh()
{
    return loadPage(m_page, true);
}

QCoro::Task<> ThreadDetailViewModel::jumpToPage(int page, bool forceRefresh)
{
    // A load that failed leaves the state at error, so asking for the same page again does try it
    // once more.
    if (forceRefresh || page != m_page || m_state != ThreadDetailState::loaded) {
        m_page = std::max(page, 1);
        auto load = loadPage(m_page, forceRefresh);
        co_await std::move(load);
    }
}

QCoro::Task<> ThreadDetailViewModel::applyAuthorFilter(AuthorIdentity identity)
{
    // Does nothing only if page 1 is already loaded with this very filter. A new filter starts at
    // page 1, since page numbers count differently among one author's replies.
    if (m_authorIdentity != identity || m_page != 1 || m_state != ThreadDetailState::loaded) {
        m_authorIdentity = std::move(identity);
        m_page = 1;
        auto load = loadPage(1, false);
        co_await std::move(load);
    }
}

QCoro::Task<> ThreadDetailViewModel::clearAuthorFilter()
{
    if (m_authorIdentity || m_page != 1 || m_state != ThreadDetailState::loaded) {
        m_authorIdentity.reset();
        m_page = 1;
        auto load = loadPage(1, false);
        co_await std::move(load);
    }
}

void ThreadDetailViewModel::invalidateCache()
{
    m_service.clearCache(m_tid);
}

std::optional<QString> ThreadDetailViewModel::consumeTargetPid()
{
    // The exchange hands the value out once; a later call gives none, so a redraw does not jump to
    // the reply again.
    return std::exchange(m_targetPid, std::nullopt);
}

std::optional<QString> ThreadDetailViewModel::consumeInterceptMessage()
{
    return std::exchange(m_interceptMessage, std::nullopt);
}

std::optional<QString> ThreadDetailViewModel::consumeLoadFailureMessage()
{
    return std::exchange(m_loadFailureMessage, std::nullopt);
}

QCoro::Task<> ThreadDetailViewModel::loadPage(int page, bool forceRefresh)
{
    // Starting a load makes every earlier one stale, even for the same page, so a slow old answer
    // cannot replace a newer one.
    const quint64 generation = ++m_generation;
    // Copied because the filter may change during the wait, while the answer belongs to the filter
    // it was requested with.
    const std::optional<AuthorIdentity> authorIdentity = m_authorIdentity;
    m_state = ThreadDetailState::loading;
    m_errorMessage.reset();
    m_interceptMessage.reset();
    m_loadFailureMessage.reset();
    notifyListeners();

    const QPointer<ThreadDetailViewModel> self(this);
    std::optional<Result<ThreadDetail>> result;
    try {
        auto request = m_service.getThreadDetail(m_tid, page, authorIdentity, forceRefresh);
        auto value = co_await std::move(request);
        result.emplace(std::move(value));
    } catch (const std::exception& error) {
        // The service reports failures as values; anything thrown is a fault of its own.
        qWarning().noquote() << "Failed to load thread page:" << describeException(error);
        result.emplace(Result<ThreadDetail>::failure(QStringLiteral("加载帖子失败: ") +
                                                     failureReason(std::current_exception())));
    }
    // The pointer is tested first, as the other checks read members. A stale load leaves without
    // touching the state, which the newer load will settle.
    if (!self || isDisposed() || generation != m_generation) {
        co_return;
    }

    if (result->isFailure()) {
        m_errorMessage = result->message();
        m_state = ThreadDetailState::error;
        // With no page on screen there is nothing to return to: the wanted page and filter stay
        // for another try, and only the error message is set.
        if (m_detail) {
            // Keep page and filter with the page that stays on screen, and say why once.
            m_page = m_detail->page;
            m_authorIdentity = m_detailAuthorIdentity;
            m_loadFailureMessage = result->message();
        }
    } else if (result->data().topicId == boardTopicId) {
        m_detail = std::move(result->data());
        m_detailAuthorIdentity = authorIdentity;
        // The number in the answer wins over the one asked for, so m_page matches what is shown.
        m_page = m_detail->page;
        m_state = ThreadDetailState::loaded;
    } else {
        // A thread from another board is not shown, and the page before it is dropped too, so
        // totalPages is back at 1.
        m_detail.reset();
        m_detailAuthorIdentity.reset();
        m_errorMessage.reset();
        m_interceptMessage = otherBoardMessage;
        m_state = ThreadDetailState::error;
    }
    notifyListeners();
}
