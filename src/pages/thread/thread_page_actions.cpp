/*
 * Carries what the thread actions view model asks for over to the page. The constructor ties each
 * of its signals to a handler; the login question and the report reason need an answer from the
 * reader, so they run as detached coroutines that wait for it and then act. A chosen reason goes
 * back into the same view model, which does the reporting. Page and object may both be gone when
 * an answer arrives, so both are tested after the wait.
 */
#include "pages/thread/thread_page_actions.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/auth_navigation_guard.h"
#include "utils/detach.h"
#include "viewModels/list/pinned_thread_shortcuts_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/thread/thread_report_reason_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace {

// There is no default label, so a compiler can warn when an enumerator is added. replyReport
// breaks out to the return below, which also covers a value outside the enumeration.
const AuthGuardPolicy& policyFor(ThreadActionsViewModel::GuardedAction action)
{
    switch (action) {
    case ThreadActionsViewModel::GuardedAction::dislike:
        return AuthGuardPolicy::threadDislike();
    case ThreadActionsViewModel::GuardedAction::mainReport:
        return AuthGuardPolicy::threadReport();
    case ThreadActionsViewModel::GuardedAction::replyReport:
        break;
    }
    return AuthGuardPolicy::replyReport();
}

} // namespace

// The page is the parent of this object, and this object is handed to both view models as theirs,
// so the destructor has nothing to delete.
ThreadPageActions::ThreadPageActions(AppContext& context, QWidget* page)
    : QObject(page)
    , m_page(page)
    , m_viewModel(new ThreadActionsViewModel(context, this))
    , m_pinnedShortcuts(new PinnedThreadShortcutsViewModel(context, this))
{
    connect(m_viewModel, &ThreadActionsViewModel::messageRequested, this,
            [this](const QString& message) {
                if (m_page) {
                    showFloatingSnackBar(m_page, message);
                }
            });
    connect(m_viewModel, &ThreadActionsViewModel::signInRequired, this,
            [this](ThreadActionsViewModel::GuardedAction action) {
                detach(askToSignIn(action), this, QStringLiteral("ask for a login"));
            });
    connect(m_viewModel, &ThreadActionsViewModel::reportReasonRequested, this,
            [this](ThreadActionsViewModel::ReportTarget target, const QString& pid) {
                detach(chooseReportReason(target, pid), this,
                       target == ThreadActionsViewModel::ReportTarget::mainPost
                           ? QStringLiteral("report a thread")
                           : QStringLiteral("report a reply"));
            });
    connect(m_viewModel, &ThreadActionsViewModel::clipboardTextRequested, this,
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); });
    connect(m_viewModel, &ThreadActionsViewModel::editThreadRequested, this,
            [this](const QString& tid) {
                if (m_page) {
                    detach(AppNavigationExtensions::pushEditThreadComposer(m_page, tid), this,
                           QStringLiteral("open the thread editor"));
                }
            });
}

ThreadPageActions::~ThreadPageActions() = default;

void ThreadPageActions::handleReplyReportTap(const QString& pid)
{
    m_viewModel->requestReport(ThreadActionsViewModel::ReportTarget::reply, pid);
}

QCoro::Task<> ThreadPageActions::askToSignIn(ThreadActionsViewModel::GuardedAction action)
{
    // Made before the wait, while the object surely lives; it turns null if the object is
    // destroyed meanwhile.
    QPointer<ThreadPageActions> self(this);
    auto asking = AuthNavigationGuard::checkAccess(m_page, false, policyFor(action));
    const AuthGuardDecision decision = co_await std::move(asking);
    // self comes first: m_page is a member and may be read only while the object exists.
    if (self && m_page && decision == AuthGuardDecision::goToLogin) {
        detach(AppNavigationExtensions::pushLogin(m_page), this,
               QStringLiteral("open the login page"));
    }
}

QCoro::Task<> ThreadPageActions::chooseReportReason(ThreadActionsViewModel::ReportTarget target,
                                                    QString pid)
{
    // pid is taken by value so that it lives in the coroutine for as long as the sheet is open; a
    // reference could outlast the signal's argument.
    QPointer<ThreadPageActions> self(this);
    auto choosing =
        SheetHost::showActions(m_page, threadReportReasonSheet::title,
                               threadReportReasonSheet::actions(), threadReportReasonSheet::name);
    const std::optional<QString> key = co_await std::move(choosing);
    // No key means that nothing was chosen, and the report is dropped without a message from here.
    if (!key || !self || !m_page) {
        co_return;
    }
    // A key that stands for no reason also ends here, without a report.
    if (const std::optional<ThreadReportReason> reason = threadReportReasonSheet::reasonFor(*key)) {
        m_viewModel->report(target, pid, *reason);
    }
}
