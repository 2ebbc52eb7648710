#pragma once

#include "models/thread/single_reply_floor.h"
#include "utils/change_notifier.h"
#include "viewModels/thread/reply_chain_level.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class AppContext;
class ThreadReplyService;

// The state of the reply chain sheet: the levels made so far (each a ReplyChainLevel, kept until
// the sheet closes) and the stack of levels from the source reply to the one shown.
//
// Each level loads its first page once (again only after a failure) and further pages one at a
// time; different levels load independently, and stepping back while a level loads lets the load
// finish into its level. Results that arrive after dispose() are dropped. levelChanged() tells
// which level changed; stackChanged() that another level is shown; both also notify listeners.
class ThreadReplyChainViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    using LoadLightedPids = ReplyChainLevel::LoadLightedPids;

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
    ReplyChainLevel* level(const QString& pid);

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

    // Drops every later result of every level; notifies no more.
    void dispose() override;

Q_SIGNALS:
    void levelChanged(const QString& pid);
    void stackChanged();

private:
    // Made on first use, a child of this model; its changes are announced as this model's.
    ReplyChainLevel* levelFor(const SingleReplyFloor& source, std::optional<int> floorNumber);
    void announceLevel(const QString& pid);
    void startLoad(const QString& pid);

    ThreadReplyService& m_service;
    QString m_tid;
    LoadLightedPids m_loadLightedPids;
    QHash<QString, ReplyChainLevel*> m_levels;
    QStringList m_stack;
};
