#pragma once

#include "network/api_config.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <memory>

// A real settings view model over an in-memory preferences store, with the reply locate cache
// and the API configuration it drives.
struct AppSettingsFixture {
    AppSettingsFixture()
        : cache(std::make_unique<ReplyPageLocatorCacheService>(
              std::make_unique<ReplyPageLocatorCacheStore>(preferences), clock,
              ReplyPageLocatorCacheService::defaultSaveDelay))
        , settings(runTask(AppSettingsViewModel::create(*cache, apiConfig, preferences)))
    {}

    InMemoryPreferencesStore preferences;
    ManualClock clock;
    ApiConfig apiConfig{ForumEndpoints::production()};
    std::unique_ptr<ReplyPageLocatorCacheService> cache;
    std::unique_ptr<AppSettingsViewModel> settings;

    const AppSettings& current() const { return settings->settings(); }
};
