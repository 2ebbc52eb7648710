#pragma once

#include "models/author_identity.h"
#include "widgets/common/coming_soon_page.h"

class AppContext;

// The home page of one forum user. Not available yet; says so.
class UserHomePage final : public ComingSoonPage {
    Q_OBJECT

public:
    UserHomePage(AppContext& context, AuthorIdentity identity, QWidget* parent = nullptr);

    const AuthorIdentity& identity() const { return m_identity; }

private:
    AuthorIdentity m_identity;
};
