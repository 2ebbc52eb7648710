#pragma once

#include "models/author_identity.h"

#include <QWidget>

class AppContext;
class UserHomePageView;

// The home page of one forum user: makes the user home view model for the identity over the
// context's UserHomeService, starts its first load and shows UserHomePageView, which owns the
// model from then on. Without the service it stays empty.
class UserHomePage final : public QWidget {
    Q_OBJECT

public:
    UserHomePage(AppContext& context, AuthorIdentity identity, QWidget* parent = nullptr);

    const AuthorIdentity& identity() const { return m_identity; }
    UserHomePageView* view() const { return m_view; }

private:
    AuthorIdentity m_identity;
    UserHomePageView* m_view = nullptr;
};
