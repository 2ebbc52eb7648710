#pragma once

#include "widgets/auth/web_login_engine.h"

#include <QObject>

// The entry point of the web login module.
class WebLoginEnginePlugin final : public QObject, public WebLoginEngineFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PELORAND_WEB_LOGIN_ENGINE_IID)
    Q_INTERFACES(WebLoginEngineFactory)

public:
    std::unique_ptr<WebLoginEngine> createEngine(WebLoginEngine::Options options) override;
};
