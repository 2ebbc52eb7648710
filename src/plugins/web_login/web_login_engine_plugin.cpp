/*
 * Builds the web engine's login profile from the options, which move into it.
 */
#include "plugins/web_login/web_login_engine_plugin.h"

#include "plugins/web_login/web_engine_login_profile.h"

std::unique_ptr<WebLoginEngine> WebLoginEnginePlugin::createEngine(WebLoginEngine::Options options)
{
    return std::make_unique<WebEngineLoginProfile>(std::move(options));
}
