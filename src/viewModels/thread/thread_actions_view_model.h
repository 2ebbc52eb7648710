#pragma once

#include "models/thread/thread_recommend_status_snapshot.h"
#include "models/thread/thread_report_reason.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
struct ThreadDetail;

// The thread's own actions on the thread page (favourite with its status probe, recommend and
// its probe, dislike, reports of the main post and of a reply, copy link, edit) with their busy
// flags, optimistic states and the sentence for every outcome. The page tells it the thread
// (setThread) whenever it draws, renders its states on changed() and shows what it asks for:
// messages as snack bars, the login question, the report reason sheet, the clipboard and the
// thread editor. It reads its services, the identity and the settings from the app context.
//
// The states belong to one thread at a time; setThread takes a new thread over, reads its stored
// recommend state and queues the automatic probes once per thread. Every answer is applied only
// while this view model lives and the thread is unchanged. The stored recommend state is taken
// only while the state is still unknown: it never replaces checking or an answer that came in
// meanwhile, so a request never starts beside a running one.
class ThreadActionsViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    enum class ReportTarget { mainPost, reply };
    Q_ENUM(ReportTarget)
    // An action a signed-out user must sign in for, after the login question.
    enum class GuardedAction { dislike, mainReport, replyReport };
    Q_ENUM(GuardedAction)

    // Longest forum message passed on to the user.
    static constexpr qsizetype messageLength = 200;

    explicit ThreadActionsViewModel(AppContext& context, QObject* parent = nullptr);
    ~ThreadActionsViewModel() override;

    // Takes the thread over when it changed (the loaded page gives its topic and main post
    // author) and queues the automatic probes.
    void setThread(const QString& tid, const std::optional<ThreadDetail>& detail);

    // None while unknown.
    std::optional<bool> isFavorited() const { return m_favorited; }
    // Who the forum answers for: empty while signed out.
    QString actorKey() const;
    bool isFavoriteBusy() const { return m_favoriteBusy; }
    ThreadRecommendState recommendState() const { return m_recommendState; }
    bool isMainReportBusy() const { return m_mainReportBusy; }
    bool isReplyReportBusy() const { return m_replyReportBusy; }
    // The setting: the page probes the recommend state by itself.
    bool autoProbeRecommend() const;
    bool isSignedIn() const;
    // The signed-in user wrote the main post of the thread's loaded page.
    bool isOwnThread() const;

    // Signed out: "请先登录后再收藏".
    void toggleFavorite();
    // Signed out: "请先登录后再推荐".
    void toggleRecommend();
    // Recommends and at once takes it back to learn the state; signed out:
    // "请先登录后再探测推荐状态".
    void probeRecommend();
    // Signed out: signInRequired(dislike).
    void dislike();
    // Signed out: signInRequired; else reportReasonRequested. Ignored while a report of that
    // kind runs.
    void requestReport(ReportTarget target, const QString& pid = QString());
    // Sends the report with the reason the user chose; pid names the reply.
    void report(ReportTarget target, const QString& pid, const ThreadReportReason& reason);
    // clipboardTextRequested with the thread's web address, then "已复制链接".
    void copyLink();
    // editThreadRequested for a valid tid.
    void editThread();

    // Where the stored recommend state of a thread comes from; by default the program's
    // ThreadRecommendStatusStore. Tests hold the answer back with it.
    using StoredStateReader =
        std::function<QCoro::Task<std::optional<ThreadRecommendStatusSnapshot>>(QString tid)>;
    void setStoredStateReader(StoredStateReader reader) { m_storedStateReader = std::move(reader); }

    // The message shown for a report the forum accepted: its trimmed message, or "举报成功"
    // for an empty one or "成功".
    static QString reportSuccessMessage(const QString& message);

Q_SIGNALS:
    // A sentence for the user, on one line.
    void messageRequested(const QString& message);
    // Ask whether to sign in before the action, and go to the login page if so.
    void signInRequired(ThreadActionsViewModel::GuardedAction action);
    // Let the user choose a report reason, then call report().
    void reportReasonRequested(ThreadActionsViewModel::ReportTarget target, const QString& pid);
    void clipboardTextRequested(const QString& text);
    void editThreadRequested(const QString& tid);

private:
    void say(const QString& message);
    void syncThread();
    void setRecommendState(ThreadRecommendState state);
    void scheduleCollectProbe();
    void scheduleRecommendProbe();
    bool& reportBusy(ReportTarget target);

    QCoro::Task<> readStoredRecommendState(QString tid);
    QCoro::Task<> probeCollectStatus(QString tid);
    QCoro::Task<> runFavorite(QString tid);
    QCoro::Task<> runRecommend(QString tid);
    QCoro::Task<> runRecommendProbe(QString tid, bool silent);
    QCoro::Task<> runDislike(QString tid);
    QCoro::Task<> runReport(ReportTarget target, QString pid, ThreadReportReason reason);
    QCoro::Task<> storeRecommendState(ThreadRecommendState state, QString tid);

    AppContext& m_context;
    QString m_tid;
    // Known once a loaded page was set.
    bool m_hasDetail = false;
    int m_topicId = 0;
    QString m_authorPuid;

    std::optional<bool> m_favorited;
    bool m_favoriteBusy = false;
    std::optional<QString> m_favoriteTid;
    // Whose favourite state it is: signing in or out asks the forum again.
    QString m_favoriteActor;
    bool m_collectProbeScheduled = false;

    ThreadRecommendState m_recommendState = ThreadRecommendState::unknown;
    std::optional<QString> m_recommendTid;
    bool m_recommendProbeScheduled = false;
    // The stored state of the tracked thread was read.
    bool m_recommendHydrated = false;

    StoredStateReader m_storedStateReader;
    bool m_mainReportBusy = false;
    bool m_replyReportBusy = false;
};
