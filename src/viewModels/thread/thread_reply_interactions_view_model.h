#pragma once

#include "models/thread/single_reply_floor.h"
#include "utils/change_notifier.h"
#include "viewModels/thread/thread_reply_chain_view_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppContext;

// A counter that goes up by one after every change of its kind; the reply chain sheet listens
// to it and updates its cards.
class ThreadReplyRevision final : public ChangeNotifier {
    Q_OBJECT

public:
    using ChangeNotifier::ChangeNotifier;

    int value() const { return m_value; }
    void raise()
    {
        ++m_value;
        notifyListeners();
    }

private:
    int m_value = 0;
};

// The light and gift-total state of the replies of one thread page, kept for the life of the
// page, and the actions that change it: light, cancel light, unlight ("点灭") and loading the
// gift total of a reply. The user's own results win over the page's data (overrides); lit
// replies recorded locally for the signed-in user come from the latest lookup. Every change is
// announced by changed() so the cards update in place, and by the two revisions for the reply
// chain sheet; outcomes for the user come as messageRequested(). A light answer that arrives
// after this model has gone still writes the local record. Reads the light, lit-reply record
// and gift services and the signed-in user from the app context.
class ThreadReplyInteractionsViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    // A card action; empty for none.
    using Action = std::function<void()>;

    static inline const QString noGiftTotalText = QStringLiteral("--");

    // tid: the page's thread.
    ThreadReplyInteractionsViewModel(AppContext& context, QString tid, QObject* parent = nullptr);
    ~ThreadReplyInteractionsViewModel() override;

    const QString& tid() const { return m_tid; }

    // The replies on screen (page replies and, on page 1, lighted ones). Starts a lookup of the
    // locally recorded lit replies when the user, the thread or the set of pids changed; until
    // it ends the recorded set is empty.
    void trackReplies(const QStringList& pids);
    const QSet<QString>& recordedLitPids() const { return m_recorded; }
    // "<actor>|<tid>|<sorted pids>" of the latest lookup.
    const QString& recordedLookupKey() const { return m_recordedKey; }

    // The signed-in user's actor key, or none.
    std::optional<QString> actorKey() const;
    // The trimmed current puid; empty when signed out.
    QString currentPuid() const;

    // Lit by the user's own action on this page, else by the recorded set given.
    bool isLighted(const QString& pid, const QSet<QString>& recorded) const;
    bool isLighted(const QString& pid) const { return isLighted(pid, m_recorded); }
    bool isLightPending(const QString& pid) const { return m_inFlight.contains(pid); }
    const QSet<QString>& pendingLightPids() const { return m_inFlight; }
    const QHash<QString, int>& lightCountOverrides() const { return m_countOverrides; }
    std::optional<int> lightCountOverride(const QString& pid) const;
    int effectiveLightCount(const SingleReplyFloor& reply) const;
    // "--" until the total was loaded; never negative.
    QString giftTotalText(const QString& pid) const;
    bool isGiftTotalRefreshing(const QString& pid) const { return m_giftRefreshing.contains(pid); }
    // The tracked pids that count as lit.
    QSet<QString> effectiveLitPids(const QStringList& pids) const;

    // The light chip: cancels the light of a lit reply, else lights it. None while in flight.
    Action lightTapFor(const SingleReplyFloor& reply, const QSet<QString>& recorded);
    Action lightTapFor(const SingleReplyFloor& reply) { return lightTapFor(reply, m_recorded); }
    // "点灭"; none while in flight.
    Action unlightTapFor(const SingleReplyFloor& reply);
    Action giftTotalRefreshTapFor(const SingleReplyFloor& reply);

    void handleLightTap(const SingleReplyFloor& reply);
    void handleCancelLightTap(const SingleReplyFloor& reply);
    void handleUnlightTap(const SingleReplyFloor& reply);
    void handleGiftTotalRefreshTap(const SingleReplyFloor& reply);

    // Which of a set of pids of this thread the local record holds for the user signed in now;
    // for the reply chain sheet.
    ThreadReplyChainViewModel::LoadLightedPids lightedPidsLookup() const;

    ThreadReplyRevision& lightRevision() const { return *m_lightRevision; }
    ThreadReplyRevision& giftTotalRevision() const { return *m_giftRevision; }

Q_SIGNALS:
    // A sentence for the user: a light or a gift total that did not go through, or why not.
    void messageRequested(const QString& message);

private:
    enum class LightAction { light, cancelLight, unlight };
    struct LightOutcome;

    void runLightAction(LightAction action, const SingleReplyFloor& reply);
    void applyLightOutcome(const LightOutcome& outcome);
    void startRecordedLookup();
    void notifyLightChanged();
    void notifyGiftChanged();
    static QCoro::Task<> lightTask(QPointer<ThreadReplyInteractionsViewModel> self,
                                   AppContext& context, LightAction action, QString pid,
                                   QString puid, QString tid, std::optional<QString> actorKey,
                                   int ownCount);
    static QCoro::Task<> giftTotalTask(QPointer<ThreadReplyInteractionsViewModel> self,
                                       AppContext& context, QString pid, QString tid);

    AppContext& m_context;
    QString m_tid;
    ThreadReplyRevision* m_lightRevision;
    ThreadReplyRevision* m_giftRevision;

    QHash<QString, bool> m_lightOverrides;
    QSet<QString> m_inFlight;
    QHash<QString, int> m_countOverrides;
    QHash<QString, qint64> m_giftTotals;
    QSet<QString> m_giftRefreshing;

    QStringList m_trackedPids;
    QString m_recordedKey;
    bool m_lookupStarted = false;
    quint64 m_lookupGeneration = 0;
    QSet<QString> m_recorded;
};
