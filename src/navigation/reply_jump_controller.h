#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class FloatingSnackBar;
class QWidget;
class SnackBarHost;

// Opens a thread at the page that holds a reply known only by its pid and tid: shows a
// cancellable progress bar, asks the reply page locator with the user's locator settings, then
// pushes the thread page at the located page with the reply as its target. Only one jump per
// controller is current: a new open, cancel or dispose ends the running one, whose late answer
// is then dropped. A jump belongs to the page it was started from: when that page goes away the
// jump ends, its locate stops at its next check and its progress bar is hidden. A locate that
// fails ends the jump with a short message.
class ReplyJumpController final : public QObject {
    Q_OBJECT

public:
    static inline const QString progressText = QStringLiteral("正在跳转...");
    static inline const QString cancelLabel = QStringLiteral("取消");
    static inline const QString failureText = QStringLiteral("跳转失败，请稍后重试。");
    static constexpr int progressDisplayTimeMs = 86'400'000;
    static constexpr int defaultProbeBudget = 15;
    static constexpr int defaultCacheMaxEntries = 1024;
    static constexpr int defaultCoarseProbeStride = 100;

    explicit ReplyJumpController(QObject* parent = nullptr);
    ~ReplyJumpController() override;

    // Completes when the jump has ended; when it navigated, after the thread page closed again.
    // Once the locate has answered, the jump acts through the page that shows the context.
    // Never throws.
    QCoro::Task<> open(QWidget* context, qint64 pid, qint64 tid);
    // Ends the current jump, if any, and hides the snack bar above the context.
    void cancel(QWidget* context);
    // Ends the current jump, if any, without touching the screen.
    void dispose();

    bool isActive() const { return m_active; }
    int serial() const { return m_serial; }

    // The controller of the window the context is shown in, made on first use; reply links in
    // posts share it, so a second tap replaces the first jump.
    static ReplyJumpController* forWindow(QWidget* context);

Q_SIGNALS:
    void activeChanged(bool active);

private:
    void setActive(bool active);
    bool isCurrent(int serial) const { return m_active && m_serial == serial; }
    void showProgressSnackBar(QWidget* context, int serial);
    // Hides the progress bar through the host it was shown on, while it is still the bar shown.
    void hideProgressBar();
    void watchOwner(QWidget* owner, int serial);
    void stopWatchingOwner();

    int m_serial = 0;
    bool m_active = false;
    QPointer<SnackBarHost> m_progressHost;
    QPointer<FloatingSnackBar> m_progressBar;
    QMetaObject::Connection m_ownerWatch;
};
