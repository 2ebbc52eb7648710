#pragma once

#include "navigation/auth_navigation_guard.h"
#include "widgets/common/page_scaffold.h"

#include <QCoro/QCoroTask>

#include <functional>

// Shown in place of a page that needs a login while signed out. After its first frame it asks
// once whether to sign in; its button opens the login page at any time.
class AuthRequiredGatePage final : public PageScaffold {
    Q_OBJECT

public:
    using LoginAction = std::function<QCoro::Task<>(QWidget* context)>;
    using BackAction = std::function<void()>;

    AuthRequiredGatePage(AuthGuardPolicy policy, bool signedIn, LoginAction onLogin,
                         BackAction onBack, const QString& message, QWidget* parent = nullptr);

    bool prompted() const { return m_prompted; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> prompt();

    AuthGuardPolicy m_policy;
    bool m_signedIn;
    LoginAction m_onLogin;
    BackAction m_onBack;
    bool m_prompted = false;
    bool m_promptScheduled = false;
};
