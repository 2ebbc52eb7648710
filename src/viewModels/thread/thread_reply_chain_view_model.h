#pragma once

#include "models/thread/single_reply_floor.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppContext;
class ThreadReplyService;

// One level of a reply chain: a source reply and the sub-replies loaded for it so far.
struct ReplyChainLevel {
    SingleReplyFloor sourceReply;
    std::optional<int> floorNumber;
    // In server order; a page is appended as it comes, duplicates included.
    QList<SingleReplyFloor> replies;
    bool loaded = false;
    bool loading = false;
    bool loadingMore = false;
    // Failure of the first page.
    std::optional<QString> error;
    // Failure of the latest further page.
    std::optional<QString> loadMoreError;
    // The recorded lit pids among the replies, and the key of the lookup they came from.
    QSet<QString> persistedLightedPids;
    std::optional<QString> persistedLightedRequestKey;
    // The page to load next; 0 or less: none.
    int nextPage = 0;

    const QString& pid() const { return sourceReply.pid; }
};

// The state of the reply chain sheet: the levels made so far (each kept until the sheet closes),
// the stack of levels from the source reply to the one shown, and the paging of each level.
//
// Each level loads its first page once (again only after a failure) and further pages one at a
// time; different levels load independently, and stepping back while a level loads lets the load
// finish into its level. Results that arrive after dispose() are dropped. levelChanged() tells
// which level changed; stackChanged() that another level is shown; both also notify listeners.
class ThreadReplyChainViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    // The pids of the set that the local record of lit replies holds for the current user.
    using LoadLightedPids = std::function<QCoro::Task<QSet<QString>>(QSet<QString> pids)>;

    // Starting state only: one level for the source reply; nothing is loaded.
    ThreadReplyChainViewModel(ThreadReplyService& service, QString tid, SingleReplyFloor source,
                              std::optional<int> sourceFloorNumber, LoadLightedPids loadLightedPids,
                              QObject* parent = nullptr);
    ~ThreadReplyChainViewModel() override;

    // The same over the reply service of the app context; none when the context has none.
    static ThreadReplyChainViewModel* fromContext(AppContext& context, QString tid,
                                                  SingleReplyFloor source,
                                                  std::optional<int> sourceFloorNumber,
                                                  LoadLightedPids loadLightedPids,
                                                  QObject* parent = nullptr);

    const QString& tid() const { return m_tid; }
    // From the source reply to the level shown; never empty.
    const QStringList& stack() const { return m_stack; }
    int depth() const { return int(m_stack.size()); }
    const ReplyChainLevel& currentLevel() const;
    // None for a pid that has no level.
    const ReplyChainLevel* level(const QString& pid) const;

    // Shows the level of the reply's sub-replies, made on first use and kept afterwards, and
    // starts its first page unless it has it or is loading it.
    void openReplyChain(const SingleReplyFloor& reply);
    // Shows the level below; false on the first level (the sheet closes then).
    bool back();

    // The first page of the level, unless loaded or loading.
    QCoro::Task<> ensureLoaded(QString pid);
    // The level's next page, unless a load runs or there is none.
    QCoro::Task<> loadMore(QString pid);
    // Looks up which of the level's replies are recorded as lit, once per set of pids.
    QCoro::Task<> ensurePersistedLightedPidsLoaded(QString pid);

    // The trimmed non-empty pids, sorted as text and joined by ",".
    static QString persistedLightedRequestKeyFor(const QSet<QString>& pids);
    // The failure as the user reads it; contains the service's message.
    static QString failureText(const std::exception_ptr& error);

    // Drops every later result; notifies no more.
    void dispose() override;

Q_SIGNALS:
    void levelChanged(const QString& pid);
    void stackChanged();

private:
    ReplyChainLevel* mutableLevel(const QString& pid);
    void announceLevel(const QString& pid);
    void startLoad(const QString& pid);
    void startLightLookup(const QString& pid);

    ThreadReplyService& m_service;
    QString m_tid;
    LoadLightedPids m_loadLightedPids;
    std::map<QString, std::unique_ptr<ReplyChainLevel>> m_levels;
    QStringList m_stack;
};
