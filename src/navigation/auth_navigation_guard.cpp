/*
 * Decides whether an action that needs a login may go ahead, by asking a signed-out user in a
 * dialog. The caller picks one of the fixed policies for its texts and passes it to checkAccess,
 * then acts on the decision itself, as nothing here opens the login page.
 */
#include "navigation/auth_navigation_guard.h"

#include "widgets/common/confirm_dialog.h"

#include <QPointer>

namespace {

// Shared title and buttons; the policies differ only in their message. The order must follow the
// fields of AuthGuardPolicy, as all four are plain strings and a swap would still compile.
AuthGuardPolicy policy(const QString& message)
{
    return {QStringLiteral("需要登录"), message, QStringLiteral("取消"), QStringLiteral("去登录")};
}

} // namespace

const AuthGuardPolicy& AuthGuardPolicy::userHome()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const AuthGuardPolicy value =
        policy(QStringLiteral("访问用户主页需要先登录，是否前往登录页？"));
    return value;
}

const AuthGuardPolicy& AuthGuardPolicy::threadDislike()
{
    static const AuthGuardPolicy value =
        policy(QStringLiteral("点踩主贴需要先登录，是否前往登录页？"));
    return value;
}

const AuthGuardPolicy& AuthGuardPolicy::threadReport()
{
    static const AuthGuardPolicy value =
        policy(QStringLiteral("举报主贴需要先登录，是否前往登录页？"));
    return value;
}

const AuthGuardPolicy& AuthGuardPolicy::replyReport()
{
    static const AuthGuardPolicy value =
        policy(QStringLiteral("举报回帖需要先登录，是否前往登录页？"));
    return value;
}

// The policy is taken by value, so the coroutine holds its own copy across the wait. Nothing after
// the wait touches the context.
QCoro::Task<AuthGuardDecision> AuthNavigationGuard::checkAccess(QWidget* context, bool signedIn,
                                                                AuthGuardPolicy policy)
{
    if (signedIn) {
        co_return AuthGuardDecision::allow;
    }
    auto asking = ConfirmDialog::ask(
        context, {policy.title, policy.message, policy.cancelLabel, policy.confirmLabel},
        QStringLiteral("login-required"));
    const bool confirmed = co_await std::move(asking);
    co_return confirmed ? AuthGuardDecision::goToLogin : AuthGuardDecision::stay;
}
