#pragma once

#include "network/cookie_header_source.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>

// Owner of the forum login. Until web login is available nobody is signed in and no
// cookie header is produced.
class AuthSessionManager final : public ChangeNotifier, public CookieHeaderSource {
    Q_OBJECT

public:
    using ChangeNotifier::ChangeNotifier;

    // Reads the stored login; completes when it is known.
    QCoro::Task<> initialize() { co_return; }

    bool isLoggedIn() const { return false; }

    QString getCookieHeaderForUriSync(const QUrl&) const override { return QString(); }
};
