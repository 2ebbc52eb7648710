#pragma once

#include "models/thread/thread_recommend_status_snapshot.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QWidget;
class ThreadDetailViewModel;

// The thread's own actions on the thread page (favourite with its status probe, recommend and
// its probe, dislike, reports of the main post and of a reply, copy link, edit) with their
// optimistic states. The page reads the states for its bottom bar and announces changes with
// changed(); outcomes are shown in floating snack bars over the page.
//
// The states belong to one thread at a time (the view model's tid); sync() takes a new thread
// over, reads its stored recommend state and queues the automatic probes once per thread.
// Every answer is applied only while the page is alive and the thread unchanged. The stored
// recommend state is taken only while the state is still unknown: it never replaces checking
// or an answer that came in meanwhile, so a request never starts beside a running one.
class ThreadPageActions final : public QObject {
    Q_OBJECT

public:
    ThreadPageActions(AppContext& context, ThreadDetailViewModel& viewModel, QWidget* page);
    ~ThreadPageActions() override;

    // Takes the view model's thread over when it changed and queues the automatic probes; the
    // page calls it whenever it draws.
    void sync();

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
    // The signed-in user wrote the main post of the loaded page.
    bool isOwnThread() const;

    void handleFavoriteTap();
    void handleRecommendTap();
    void handleRecommendProbeTap();
    void handleDislikeTap();
    void handleMainReportTap();
    // A reply's "举报": the reason sheet, then the report of that reply.
    void handleReplyReportTap(const QString& pid);
    void copyThreadLink();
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
    // A state shown by the bottom bar changed.
    void changed();

private:
    enum class Report { mainPost, reply };

    QString trackedTid() const;
    void showMessage(const QString& message);
    void setRecommendState(ThreadRecommendState state);
    void scheduleCollectProbe();
    void scheduleRecommendProbe();

    QCoro::Task<> readStoredRecommendState(QString tid);
    QCoro::Task<> probeCollectStatus(QString tid);
    QCoro::Task<> runFavorite(QString tid);
    QCoro::Task<> runRecommend(QString tid);
    QCoro::Task<> runRecommendProbe(QString tid, bool silent);
    QCoro::Task<> runDislike(QString tid);
    QCoro::Task<> runReport(Report kind, QString pid);
    QCoro::Task<> storeRecommendState(ThreadRecommendState state, QString tid);

    AppContext& m_context;
    ThreadDetailViewModel& m_viewModel;
    QPointer<QWidget> m_page;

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
