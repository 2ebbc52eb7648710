/*
 * Builds the services over the given forum and the in-memory preferences, then registers the
 * saver, the settings and the catalogue in the app context by address.
 */
#include "support/media_save_environment.h"

MediaSaveEnvironment::MediaSaveEnvironment(FakeForumFixture& forum, const QString& favoritesFolder,
                                           ComposerEmotionCatalogController::TextLoader catalogue)
    : saver(forum.client())
    , locateCache(preferences)
    , api(forum.endpoints())
    , settings(locateCache, api, preferences)
    , favorites(
          std::make_shared<FavoriteEmotionStore>([favoritesFolder] { return favoritesFolder; }))
    , catalog(std::move(catalogue), ComposerEmotionCatalogController::TextLoader(), favorites)
{
    // The context is the last member, so it is destroyed before the objects whose addresses it
    // gets here.
    context.provideValue<MediaSaveService>(&saver, QStringLiteral("MediaSaveService"));
    context.provideNotifying<AppSettingsViewModel>(&settings,
                                                   QStringLiteral("AppSettingsViewModel"));
    context.provideNotifying<ComposerEmotionCatalogController>(
        &catalog, QStringLiteral("ComposerEmotionCatalogController"));
}
