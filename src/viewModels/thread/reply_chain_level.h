#pragma once

#include "models/thread/single_reply_floor.h"
#include "viewModels/list/paged_list_view_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class ThreadReplyService;

// One level of a reply chain: a source reply and its sub-replies, an appended list loaded from
// the reply service page by page (the first page, then the pages the forum names), each page
// added as it comes, duplicates included. A failed page keeps the replies shown and becomes a
// sentence that contains the service's message.
//
// After every page shown it looks up which of its replies the local record holds as lit, once
// per set of pids; a failed lookup counts as none.
class ReplyChainLevel final : public PagedListViewModel<SingleReplyFloor> {
    Q_OBJECT

public:
    // The pids of the set that the local record of lit replies holds for the current user.
    using LoadLightedPids = std::function<QCoro::Task<QSet<QString>>(QSet<QString> pids)>;

    // Nothing is loaded yet.
    ReplyChainLevel(ThreadReplyService& service, QString tid, SingleReplyFloor source,
                    std::optional<int> floorNumber, LoadLightedPids loadLightedPids,
                    QObject* parent = nullptr);
    ~ReplyChainLevel() override;

    const SingleReplyFloor& sourceReply() const { return m_source; }
    const QString& pid() const { return m_source.pid; }
    const std::optional<int>& floorNumber() const { return m_floorNumber; }
    // Its first page has been shown.
    bool isLoaded() const { return m_loaded; }
    // The page to load next; 0 when there is none.
    int nextPageNumber() const { return nextPage().value_or(0); }
    // The recorded lit pids among the replies, and the key of the lookup they came from.
    const QSet<QString>& persistedLightedPids() const { return m_persistedLightedPids; }
    const std::optional<QString>& persistedLightedRequestKey() const
    {
        return m_persistedLightedRequestKey;
    }

    // The first page, unless it is shown or loading.
    QCoro::Task<> ensureLoaded();
    // Looks up which of the replies are recorded as lit, unless this set of pids was the last
    // one looked up.
    QCoro::Task<> ensurePersistedLightedPidsLoaded();

protected:
    QCoro::Task<Page> fetchPage(Request request) override;
    void pageArrived(const Request& request, const Page& page) override;
    void pageApplied(const Request& request) override;
    std::optional<QString> failureText(const std::exception_ptr& error,
                                       bool furtherPage) const override;

private:
    ThreadReplyService& m_service;
    QString m_tid;
    SingleReplyFloor m_source;
    std::optional<int> m_floorNumber;
    LoadLightedPids m_loadLightedPids;
    bool m_loaded = false;
    QSet<QString> m_persistedLightedPids;
    std::optional<QString> m_persistedLightedRequestKey;
};
