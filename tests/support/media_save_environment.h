#pragma once

#include "network/api_config.h"
#include "services/media/media_save_service.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/fake_forum_fixture.h"
#include "userdata/favorite_emotion_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "utils/app_context.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QString>

#include <memory>

// What saving media and keeping a picture as a favourite emotion read from the app context:
// the media save service over the test forum, the settings over in-memory preferences (the
// test sets the save folders), the favourite emotions stored in a folder and the emotion
// catalogue read through the given loader. Build one per test after resetting the forum.
class MediaSaveEnvironment {
public:
    MediaSaveEnvironment(FakeForumFixture& forum, const QString& favoritesFolder,
                         ComposerEmotionCatalogController::TextLoader catalogue);

    MediaSaveService saver;
    InMemoryPreferencesStore preferences;
    ReplyPageLocatorCacheService locateCache;
    ApiConfig api;
    AppSettingsViewModel settings;
    std::shared_ptr<FavoriteEmotionStore> favorites;
    ComposerEmotionCatalogController catalog;
    AppContext context;
};
