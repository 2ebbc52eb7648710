#pragma once

#include "utils/shared_task.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QAbstractScrollArea;
class QTimer;
class QWidget;

// Pull-to-refresh for a desktop scroll area: F5 while the focus is inside it (unless the owner
// routes F5 itself), or a wheel pull upwards past the top of the content. A thin spinner strip
// shows at the top of the viewport while the refresh runs; a refresh asked for while one runs is
// not started twice. Errors of the refresh are logged ("Failed to refresh: ..."), never thrown into
// the event loop.
class PullToRefresh final : public QObject {
    Q_OBJECT

public:
    using Refresh = std::function<QCoro::Task<>()>;
    // Whether F5 inside the area refreshes too; with none the key goes on to the owner.
    enum class Keys { f5, none };

    // The refresh must be given.
    PullToRefresh(QAbstractScrollArea* area, Refresh refresh, Keys keys = Keys::f5);
    ~PullToRefresh() override;

    bool isRefreshing() const { return m_refreshing; }
    // Starts the refresh unless one runs already. The task completes when the running refresh
    // ends and fails when it fails (the failure is logged here as well).
    QCoro::Task<> trigger();

Q_SIGNALS:
    void refreshingChanged(bool refreshing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Starts the refresh unless one runs already.
    void start();
    void setRefreshing(bool refreshing);
    void placeIndicator();

    // The area owns this object, so it outlives it.
    QAbstractScrollArea* m_area;
    Refresh m_refresh;
    // The latest refresh.
    SharedTask<void> m_running;
    QWidget* m_indicator = nullptr;
    QTimer* m_pullEnd = nullptr;
    QElapsedTimer m_lastPull;
    double m_pull = 0;
    bool m_refreshing = false;
};
