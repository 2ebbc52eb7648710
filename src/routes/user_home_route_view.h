#pragma once

#include "models/author_identity.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class AuthSessionManager;
class QVBoxLayout;

// The page of the user route: the user home while signed in, the login gate while signed out,
// switching by itself when the login changes.
class UserHomeRouteView final : public QWidget {
    Q_OBJECT

public:
    UserHomeRouteView(AppContext& context, AuthorIdentity identity, QWidget* parent = nullptr);

    QWidget* currentPage() const { return m_page; }

private:
    void rebuild();

    AppContext& m_context;
    AuthorIdentity m_identity;
    QPointer<AuthSessionManager> m_session;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_page;
    std::optional<bool> m_signedIn;
};
