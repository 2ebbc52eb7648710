#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

enum class AuthGuardDecision { allow, stay, goToLogin };

// What the login-required dialog says for one kind of action.
struct AuthGuardPolicy {
    QString title;
    QString message;
    QString cancelLabel;
    QString confirmLabel;

    static const AuthGuardPolicy& userHome();
    static const AuthGuardPolicy& threadDislike();
    static const AuthGuardPolicy& threadReport();
    static const AuthGuardPolicy& replyReport();

    bool operator==(const AuthGuardPolicy& other) const = default;
};

// Asks a signed-out user whether to sign in before an action that needs a login.
class AuthNavigationGuard {
public:
    // allow at once when signed in; otherwise goToLogin when the user confirms the dialog and
    // stay when it is cancelled or dismissed.
    static QCoro::Task<AuthGuardDecision> checkAccess(QWidget* context, bool signedIn,
                                                      AuthGuardPolicy policy);
};
