#pragma once

#include "viewModels/thread/thread_actions_view_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class AppContext;
class PinnedThreadShortcutsViewModel;
class QWidget;

// The thread page's side of the thread's own actions: it owns their view model and the pinned
// thread view model of the bottom bar, and shows what the actions ask for over the page: their
// messages as floating snack bars, the login question (then the login page), the report reason
// sheet (then the report), the clipboard and the thread editor.
class ThreadPageActions final : public QObject {
    Q_OBJECT

public:
    ThreadPageActions(AppContext& context, QWidget* page);
    ~ThreadPageActions() override;

    ThreadActionsViewModel& viewModel() const { return *m_viewModel; }
    PinnedThreadShortcutsViewModel& pinnedShortcuts() const { return *m_pinnedShortcuts; }

    // A reply's "举报": the report reason sheet, then the report of that reply.
    void handleReplyReportTap(const QString& pid);

private:
    QCoro::Task<> askToSignIn(ThreadActionsViewModel::GuardedAction action);
    QCoro::Task<> chooseReportReason(ThreadActionsViewModel::ReportTarget target, QString pid);

    QPointer<QWidget> m_page;
    ThreadActionsViewModel* m_viewModel;
    PinnedThreadShortcutsViewModel* m_pinnedShortcuts;
};
