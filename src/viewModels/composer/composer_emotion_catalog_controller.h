#pragma once

#include "models/composer/composer_emotion_catalog.h"
#include "userdata/favorite_emotion_store.h"
#include "utils/change_notifier.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppSettingsViewModel;
class ComposerEmotionCacheManager;

// The emotion catalogue of the composer, shared by the whole program: the favourites as the
// first category "收藏", then the built-in catalogue or the custom catalogue file named in the
// settings. A custom file that cannot be used falls back to the built-in catalogue with a
// notice. Loads are numbered: only the latest one applies its result.
class ComposerEmotionCatalogController final : public ChangeNotifier {
    Q_OBJECT

public:
    // Reads a catalogue's text; throws on failure.
    using TextLoader = std::function<QCoro::Task<QByteArray>(QString)>;

    static inline const QString builtInCatalogAsset = QStringLiteral(":/assets/emotions.json");
    static inline const QString favoritesLabel = QStringLiteral("收藏");

    // The resource catalogue, the file system, the favourites in the application's data
    // folder and the program's emotion picture cache; an empty loader means the default one,
    // no cache manager the program's one.
    explicit ComposerEmotionCatalogController(QObject* parent = nullptr);
    ComposerEmotionCatalogController(TextLoader assetLoader, TextLoader fileLoader,
                                     std::shared_ptr<FavoriteEmotionStore> favorites,
                                     QObject* parent = nullptr,
                                     ComposerEmotionCacheManager* cacheManager = nullptr);

    // Trimmed, one pair of surrounding double quotes dropped, then the absolute path; blank
    // gives none.
    static std::optional<QString> normalizeCustomConfigPath(const std::optional<QString>& path);

    // Follows the custom catalogue file of the settings: loads unless that catalogue is
    // already shown.
    QCoro::Task<> bindSettingsViewModel(AppSettingsViewModel& settings);
    QCoro::Task<> ensureInitialized();
    QCoro::Task<> reload();
    // Stores the picture as the newest favourite and shows it. Throws std::invalid_argument
    // ("只支持 http/https 图片地址。") for anything but an http(s) address; every failure reaches
    // the caller.
    QCoro::Task<> addFavoriteImageUrl(QString imageUrl);
    // Removes these favourites and shows the rest; failures reach the caller.
    QCoro::Task<> deleteFavoriteEmotionRecords(QList<QString> ids);
    // Loads the catalogue of this custom file (none: the built-in one) and shows it with the
    // favourites, without falling back: a ComposerEmotionCatalogException reaches the caller
    // and changes nothing. Then saves the path in the bound settings. A load started before
    // that ends later is dropped.
    QCoro::Task<> updateCustomConfigFilePath(std::optional<QString> path);

    // "emotion:<generation>:<url>": the key of the url's picture in the emotion cache.
    QString cacheKeyFor(const QString& url) const;
    // Drops every remote picture of the catalogue from the cache, empties the cache and
    // starts a new key generation, so that every picture loads again.
    QCoro::Task<> clearCache();
    // Loads and changes that end afterwards neither apply nor notify.
    void dispose() override;

    const ComposerEmotionCatalog& catalog() const { return m_catalog; }
    const std::optional<QString>& notice() const { return m_notice; }
    const std::optional<QString>& customConfigPath() const { return m_customConfigPath; }
    bool isLoading() const { return m_isLoading; }
    bool isInitialized() const { return m_catalogLoaded && m_favoritesLoaded; }
    bool hasFavoriteRecords() const { return !m_favorites.items.isEmpty(); }
    ComposerEmotionCacheManager& cacheManager() const { return *m_cacheManager; }
    int cacheGeneration() const { return m_cacheGeneration; }

private:
    QCoro::Task<> loadResolvedState(std::optional<QString> path);
    QCoro::Task<ComposerEmotionCatalog> loadBaseCatalogForPath(std::optional<QString> path);
    void applyResolvedState(ComposerEmotionCatalog base, std::optional<QString> path,
                            std::optional<QString> notice, FavoriteEmotionSnapshot favorites);

    // Favourites changed: shows them with the catalogue as it is.
    void applyFavorites(FavoriteEmotionSnapshot favorites);

    ComposerEmotionCacheManager* m_cacheManager;
    TextLoader m_assetLoader;
    TextLoader m_fileLoader;
    std::shared_ptr<FavoriteEmotionStore> m_favoritesStore;
    AppSettingsViewModel* m_settings = nullptr;
    ComposerEmotionCatalog m_catalog;
    ComposerEmotionCatalog m_baseCatalog;
    FavoriteEmotionSnapshot m_favorites;
    std::optional<QString> m_customConfigPath;
    std::optional<QString> m_notice;
    bool m_isLoading = false;
    bool m_catalogLoaded = false;
    bool m_favoritesLoaded = false;
    int m_loadSequence = 0;
    int m_cacheGeneration = 0;
};
