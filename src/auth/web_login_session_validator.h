#pragma once

#include "auth/auth_cookie_jar.h"
#include "network/forum_endpoints.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class AppHttpClient;

// Proves that collected cookies are a forum login by asking for one private message with them.
// Holds a plain HTTP client of its own, which its owner closes.
class WebLoginSessionValidator final : public QObject {
    Q_OBJECT

public:
    static inline const QString validationPath = QStringLiteral("/pcmapi/pc/space/v1/pm/getPmList");

    explicit WebLoginSessionValidator(ForumEndpoints endpoints,
                                      const Clock& clock = Clock::system(),
                                      QObject* parent = nullptr);
    ~WebLoginSessionValidator() override;

    // True only when the forum answers 200 with a JSON object whose "data" is an object; every
    // failure answers false.
    QCoro::Task<bool> validate(AuthCookieJar jar);
    void close();

    QUrl validationUrl() const;

private:
    ForumEndpoints m_endpoints;
    const Clock& m_clock;
    std::unique_ptr<AppHttpClient> m_client;
};
