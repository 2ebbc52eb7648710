/*
 * Loads one level of replies page by page and, after each applied page, looks up which of the
 * loaded replies are stored as lit. The paged base class drives the page hooks here; pageApplied()
 * detaches the lookup, so the list does not wait for it. m_persistedLightedRequestKey stands for
 * the latest lookup, which lets an answer for an older set of replies be dropped.
 */
#include "viewModels/thread/reply_chain_level.h"

#include "services/thread/thread_reply_service.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"
#include "viewModels/thread/thread_reply_chain_view_model.h"

#include <QDebug>
#include <QPointer>

ReplyChainLevel::ReplyChainLevel(ThreadReplyService& service, QString tid, SingleReplyFloor source,
                                 std::optional<int> floorNumber, LoadLightedPids loadLightedPids,
                                 QObject* parent)
    : PagedListViewModel(Paging::append, 1, parent)
    , m_service(service)
    , m_tid(std::move(tid))
    , m_source(std::move(source))
    , m_floorNumber(floorNumber)
    , m_loadLightedPids(std::move(loadLightedPids))
{}

ReplyChainLevel::~ReplyChainLevel() = default;

QCoro::Task<> ReplyChainLevel::ensureLoaded()
{
    // pageArrived() sets m_loaded for a first page only, so a failed load leaves it false and the
    // next call tries again. A call made during a load returns without waiting for it.
    if (isDisposed() || m_loaded || isLoading()) {
        co_return;
    }
    auto loading = reload();
    co_await std::move(loading);
}

QCoro::Task<ReplyChainLevel::Page> ReplyChainLevel::fetchPage(Request request)
{
    auto loading = m_service.getReplyPage(pid(), m_tid, request.page);
    ThreadReplyPage page = co_await std::move(loading);
    Page answer;
    answer.items = std::move(page.replies);
    // A nextPage of 0 or less leaves next unset, so no further page is offered.
    if (page.nextPage > 0) {
        answer.next = page.nextPage;
    }
    co_return answer;
}

void ReplyChainLevel::pageArrived(const Request& request, const Page&)
{
    if (!request.furtherPage) {
        m_loaded = true;
    }
}

void ReplyChainLevel::pageApplied(const Request&)
{
    detach(ensurePersistedLightedPidsLoaded(), this,
           QStringLiteral("look up the lit replies of %1").arg(pid()));
}

std::optional<QString> ReplyChainLevel::failureText(const std::exception_ptr& error, bool) const
{
    return ThreadReplyChainViewModel::failureText(error);
}

QCoro::Task<> ReplyChainLevel::ensurePersistedLightedPidsLoaded()
{
    if (isDisposed()) {
        co_return;
    }
    QSet<QString> ids;
    for (const SingleReplyFloor& reply : items()) {
        const QString id = text::trimmed(reply.pid);
        if (!id.isEmpty()) {
            ids.insert(id);
        }
    }
    const QString key = ThreadReplyChainViewModel::persistedLightedRequestKeyFor(ids);
    // The same replies give the same key and are not looked up again, even after a failed lookup.
    if (m_persistedLightedRequestKey == key) {
        co_return;
    }
    m_persistedLightedRequestKey = key;
    if (ids.isEmpty()) {
        m_persistedLightedPids.clear();
        notifyListeners();
        co_return;
    }
    notifyListeners();

    QSet<QString> found;
    if (m_loadLightedPids) {
        QPointer<ReplyChainLevel> guard(this);
        // A copy: the lookup may outlive this level.
        const LoadLightedPids lookup = m_loadLightedPids;
        try {
            found = co_await lookup(ids);
        } catch (...) {
            qWarning().noquote() << "Failed to look up the lit replies:"
                                 << describeException(std::current_exception());
            found.clear();
        }
        if (!guard) {
            co_return;
        }
    }
    // While {a, b} is being looked up, a further page may turn the set into {a, b, c}; the key
    // then differs and this older answer is discarded.
    if (isDisposed() || m_persistedLightedRequestKey != key) {
        co_return;
    }
    m_persistedLightedPids = std::move(found);
    notifyListeners();
}
