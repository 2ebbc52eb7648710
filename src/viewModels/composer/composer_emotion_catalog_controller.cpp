/*
 * Builds the emotion catalogue by merging the stored favourites with a base catalogue read from a
 * resource or a custom file. In loadResolvedState(), loadBaseCatalogForPath() reads and decodes
 * the text, the favourites store is read, and applyResolvedState() replaces the shown state in one
 * go. Changed favourites go through applyFavorites(), which rebuilds from the kept base catalogue
 * without reading it again. The controller may go away or a newer load may start while a coroutine
 * waits, so a QPointer and, for loads, a sequence number are checked before a result is applied.
 * applyResolvedState() does not notify; its callers do.
 */
#include "viewModels/composer/composer_emotion_catalog_controller.h"

#include "services/composer/composer_emotion_cache_manager.h"
#include "utils/text_rules.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Catalogue files beyond this are refused rather than read.
constexpr qint64 kMaxCatalogBytes = 16 * 1024 * 1024;

const QString kBuiltInFailed = QStringLiteral("内置表情配置读取失败。");
// Put directly in front of the reason of the failure, with no separator: the notice reads as this
// sentence followed by, for example, "未找到表情配置文件：" and the path.
const QString kFallbackNotice = QStringLiteral("自定义表情配置读取失败，已回退到内置配置。");

// Reads in the calling thread without suspending. The std::runtime_error does not reach the user
// as it is: loadBaseCatalogForPath() turns it into the catalogue exception with kBuiltInFailed.
QCoro::Task<QByteArray> readResource(QString key)
{
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Cannot open the resource.");
    }
    co_return file.readAll();
}

// Does the file work on a pool thread so that a slow disk does not block the caller's thread. The
// worker hands back a pair of bytes and error text; a non-empty text means failure and is thrown
// only after the wait, in the coroutine. An empty file is no failure here: its empty bytes go on
// to decode().
QCoro::Task<QByteArray> readCatalogFile(QString path)
{
    auto reading = QtConcurrent::run([path] {
        std::pair<QByteArray, QString> outcome;
        QFile file(path);
        if (!file.exists()) {
            outcome.second = QStringLiteral("未找到表情配置文件：") + path;
        } else if (file.size() > kMaxCatalogBytes || !file.open(QIODevice::ReadOnly)) {
            outcome.second = QStringLiteral("无法读取表情配置文件：") + path;
        } else {
            // The limit is repeated because the file may grow between the size check and the read.
            // A file of exactly kMaxCatalogBytes still passes both.
            outcome.first = file.read(kMaxCatalogBytes);
        }
        return outcome;
    });
    const std::pair<QByteArray, QString> outcome = co_await reading;
    if (!outcome.second.isEmpty()) {
        throw ComposerEmotionCatalogException(outcome.second);
    }
    co_return outcome.first;
}

} // namespace

ComposerEmotionCatalogController::ComposerEmotionCatalogController(QObject* parent)
    : ComposerEmotionCatalogController({}, {}, std::make_shared<FavoriteEmotionStore>(), parent)
{}

// The defaults are settled here, so the loaders can be called later without a test. The favourites
// store has no default in this constructor and must not be null, as the loads dereference it
// unchecked. The cache manager is held as a plain pointer and not owned.
ComposerEmotionCatalogController::ComposerEmotionCatalogController(
    TextLoader assetLoader, TextLoader fileLoader, std::shared_ptr<FavoriteEmotionStore> favorites,
    QObject* parent, ComposerEmotionCacheManager* cacheManager)
    : ChangeNotifier(parent)
    , m_cacheManager(cacheManager ? cacheManager : &ComposerEmotionCacheManager::instance())
    , m_assetLoader(assetLoader ? std::move(assetLoader) : TextLoader(readResource))
    , m_fileLoader(fileLoader ? std::move(fileLoader) : TextLoader(readCatalogFile))
    , m_favoritesStore(std::move(favorites))
{}

std::optional<QString>
ComposerEmotionCatalogController::normalizeCustomConfigPath(const std::optional<QString>& path)
{
    if (!path) {
        return std::nullopt;
    }
    QString text = text::trimmed(*path);
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one. Blanks inside the quotes go too: "  a.json " in quotes becomes a.json, and a pair of
    // quotes around nothing ends as no path.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        text = text::trimmed(text.mid(1, text.size() - 2));
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // A relative path is resolved against the current working directory at this moment, so the
    // stored path no longer depends on it and can be compared with later ones.
    return QFileInfo(text).absoluteFilePath();
}

QCoro::Task<>
ComposerEmotionCatalogController::bindSettingsViewModel(AppSettingsViewModel& settings)
{
    // Remembered even when no load follows, because updateCustomConfigFilePath() saves through it.
    // It is a plain pointer, so the settings must outlive its use there.
    m_settings = &settings;
    const std::optional<QString> path =
        normalizeCustomConfigPath(settings.settings().customEmotionConfigFilePath());
    // After a fallback m_customConfigPath still names the custom file, so binding the same path
    // again does not retry it; reload() does.
    if (isInitialized() && path == m_customConfigPath) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return loadResolvedState(path);
}

// Calls made before the first load has ended start a load of their own, and the newest one wins. A
// caller whose load was overtaken resumes without an error, although its own result was dropped.
QCoro::Task<> ComposerEmotionCatalogController::ensureInitialized()
{
    if (isInitialized()) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return loadResolvedState(m_customConfigPath);
}

QCoro::Task<> ComposerEmotionCatalogController::reload()
{
    return loadResolvedState(m_customConfigPath);
}

// With no path, any failure in reading or decoding the resource becomes the one kBuiltInFailed
// message. With a path, a catalogue exception of the loader keeps its own text and other read
// failures get a general one, while whatever decode() throws passes through unchanged.
QCoro::Task<ComposerEmotionCatalog>
ComposerEmotionCatalogController::loadBaseCatalogForPath(std::optional<QString> path)
{
    if (!path) {
        try {
            auto reading = m_assetLoader(builtInCatalogAsset);
            const QByteArray text = co_await std::move(reading);
            co_return ComposerEmotionCatalog::decode(text);
        } catch (...) {
            throw ComposerEmotionCatalogException(kBuiltInFailed);
        }
    }
    QByteArray text;
    try {
        auto reading = m_fileLoader(*path);
        text = co_await std::move(reading);
    } catch (const ComposerEmotionCatalogException&) {
        throw;
    } catch (...) {
        throw ComposerEmotionCatalogException(QStringLiteral("无法读取表情配置文件：") + *path);
    }
    co_return ComposerEmotionCatalog::decode(text);
}

QCoro::Task<> ComposerEmotionCatalogController::loadResolvedState(std::optional<QString> path)
{
    QPointer<ComposerEmotionCatalogController> self(this);
    // A shared copy keeps the store alive across the waits even when the controller is destroyed
    // meanwhile.
    const std::shared_ptr<FavoriteEmotionStore> store = m_favoritesStore;
    // Taking a number makes older loads stale. If load 1 is still reading when load 2 starts,
    // m_loadSequence is 2, latest() is false for load 1, and it neither applies its result nor
    // clears the busy flag, which now belongs to load 2.
    const int sequence = ++m_loadSequence;
    const auto latest = [&self, sequence] {
        return self && !self->isDisposed() && self->m_loadSequence == sequence;
    };
    m_isLoading = true;
    notifyListeners();

    std::optional<QString> failure;
    try {
        auto loading = loadBaseCatalogForPath(path);
        ComposerEmotionCatalog base = co_await std::move(loading);
        auto favoritesLoading = store->load();
        FavoriteEmotionSnapshot favorites = co_await std::move(favoritesLoading);
        if (latest()) {
            applyResolvedState(std::move(base), path, std::nullopt, std::move(favorites));
        }
    } catch (const ComposerEmotionCatalogException& error) {
        // C++ forbids co_await inside a catch handler, so the message is only kept here and the
        // fallback, which has to wait for more reads, runs after the handler.
        failure = error.message();
    } catch (...) {
        // Anything but a catalogue failure ends the load; the busy flag still clears below.
        if (latest()) {
            m_isLoading = false;
            notifyListeners();
        }
        throw;
    }

    if (failure) {
        try {
            auto favoritesLoading = store->load();
            FavoriteEmotionSnapshot favorites = co_await std::move(favoritesLoading);
            if (!path) {
                if (latest()) {
                    // The built-in catalogue itself failed, so there is nothing to fall back to:
                    // the base catalogue shown so far stays, empty on a first load, and the
                    // favourites still appear beside the notice.
                    applyResolvedState(m_baseCatalog, std::nullopt, failure, std::move(favorites));
                }
            } else {
                auto fallback = loadBaseCatalogForPath(std::nullopt);
                ComposerEmotionCatalog builtIn = co_await std::move(fallback);
                if (latest()) {
                    // The custom path is kept although the built-in catalogue is shown, so that
                    // reload() tries the file again.
                    applyResolvedState(std::move(builtIn), path, kFallbackNotice + *failure,
                                       std::move(favorites));
                }
            }
        } catch (...) {
            if (latest()) {
                m_isLoading = false;
                notifyListeners();
            }
            throw;
        }
    }
    if (latest()) {
        m_isLoading = false;
        notifyListeners();
    }
}

// The arguments are taken by value because applyFavorites() passes the members that are
// overwritten below; references to them would alias the targets of the moves.
void ComposerEmotionCatalogController::applyResolvedState(ComposerEmotionCatalog base,
                                                          std::optional<QString> path,
                                                          std::optional<QString> notice,
                                                          FavoriteEmotionSnapshot favorites)
{
    ComposerEmotionCatalog effective;
    ComposerEmotionCategory favoritesCategory;
    favoritesCategory.storedLabel = favoritesLabel;
    for (const FavoriteEmotionEntry& entry : std::as_const(favorites.items)) {
        favoritesCategory.emotions.append(ComposerEmotion{entry.id, entry.title, entry.url});
    }
    // Added even when there are no favourites: the picker treats index 0 as the favourites, and
    // leaving the category out would shift a configured one into that place.
    effective.categories.append(std::move(favoritesCategory));
    // Works on a copy of the category, so a renamed label reaches the shown catalogue but not
    // m_baseCatalog.
    for (ComposerEmotionCategory category : std::as_const(base.categories)) {
        // Only the favourites are called "收藏".
        if (category.label() == favoritesLabel) {
            category.storedLabel = QStringLiteral("收藏（配置）");
        }
        effective.categories.append(std::move(category));
    }
    // The base is kept without the favourites category. Rebuilding from m_catalog instead would
    // add the favourites a second time.
    m_baseCatalog = std::move(base);
    m_favorites = std::move(favorites);
    m_catalog = std::move(effective);
    m_customConfigPath = std::move(path);
    m_notice = std::move(notice);
    m_catalogLoaded = true;
    m_favoritesLoaded = true;
}

QCoro::Task<> ComposerEmotionCatalogController::addFavoriteImageUrl(QString imageUrl)
{
    QPointer<ComposerEmotionCatalogController> self(this);
    const std::shared_ptr<FavoriteEmotionStore> store = m_favoritesStore;
    // A load comes first because applyResolvedState() sets both loaded flags: applying favourites
    // on top of a base that was not read would make an empty catalogue count as initialized.
    if (!isInitialized()) {
        auto initializing = ensureInitialized();
        co_await std::move(initializing);
    }
    auto appending = store->append(std::move(imageUrl));
    FavoriteEmotionSnapshot favorites = co_await std::move(appending);
    // The store has finished its change by now; a controller that is gone or disposed merely skips
    // showing it.
    if (!self || self->isDisposed()) {
        co_return;
    }
    applyFavorites(std::move(favorites));
}

void ComposerEmotionCatalogController::applyFavorites(FavoriteEmotionSnapshot favorites)
{
    applyResolvedState(m_baseCatalog, m_customConfigPath, m_notice, std::move(favorites));
    notifyListeners();
}

// The ids are taken by value so that they live in the coroutine's frame; a reference could dangle
// after the first wait.
QCoro::Task<> ComposerEmotionCatalogController::deleteFavoriteEmotionRecords(QList<QString> ids)
{
    QPointer<ComposerEmotionCatalogController> self(this);
    const std::shared_ptr<FavoriteEmotionStore> store = m_favoritesStore;
    if (!isInitialized()) {
        auto initializing = ensureInitialized();
        co_await std::move(initializing);
    }
    auto deleting = store->deleteByIds(std::move(ids));
    FavoriteEmotionSnapshot favorites = co_await std::move(deleting);
    if (!self || self->isDisposed()) {
        co_return;
    }
    applyFavorites(std::move(favorites));
}

QCoro::Task<>
ComposerEmotionCatalogController::updateCustomConfigFilePath(std::optional<QString> path)
{
    QPointer<ComposerEmotionCatalogController> self(this);
    const std::shared_ptr<FavoriteEmotionStore> store = m_favoritesStore;
    const std::optional<QString> normalized = normalizeCustomConfigPath(path);
    // The newest choice wins: a load or another choice started earlier is dropped when it ends,
    // and this one is dropped when a newer one started meanwhile.
    const int sequence = ++m_loadSequence;
    auto loading = loadBaseCatalogForPath(normalized);
    ComposerEmotionCatalog base = co_await std::move(loading);
    auto favoritesLoading = store->load();
    FavoriteEmotionSnapshot favorites = co_await std::move(favoritesLoading);
    if (!self || self->isDisposed() || sequence != m_loadSequence) {
        co_return;
    }
    // A load overtaken by this choice no longer passes its latest() test and leaves the busy flag
    // set, so it is cleared here.
    m_isLoading = false;
    applyResolvedState(std::move(base), normalized, std::nullopt, std::move(favorites));
    notifyListeners();
    // Saving comes last, once the file has proved readable and is shown. A failure to save reaches
    // the caller with the new catalogue already in place.
    if (m_settings) {
        auto saving = m_settings->updateCustomEmotionConfigFilePath(normalized);
        co_await std::move(saving);
    }
}

QString ComposerEmotionCatalogController::cacheKeyFor(const QString& url) const
{
    // The url is appended after arg() has run, so percent signs in it are not taken for place
    // markers: generation 0 and x%20y give emotion:0:x%20y.
    return QStringLiteral("emotion:%1:").arg(m_cacheGeneration) + url;
}

QCoro::Task<> ComposerEmotionCatalogController::clearCache()
{
    QPointer<ComposerEmotionCatalogController> self(this);
    ComposerEmotionCacheManager* const manager = m_cacheManager;
    QList<QString> remote;
    QSet<QString> seen;
    // The addresses are collected before the first wait, since a load may replace m_catalog during
    // it. The favourites are covered too, being the first category.
    for (const ComposerEmotionCategory& category : std::as_const(m_catalog.categories)) {
        for (const ComposerEmotion& emotion : category.emotions) {
            // Trimmed as in the picker's loadPicture(), so that both build the same key for an
            // address.
            const QString url = text::trimmed(emotion.url);
            const QUrl parsed(url, QUrl::StrictMode);
            const QString scheme = parsed.scheme().toLower();
            if (!parsed.isValid() ||
                (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
                seen.contains(url)) {
                continue;
            }
            seen.insert(url);
            remote.append(url);
        }
    }
    // Started together, then awaited: the removals run side by side on the workers.
    std::vector<QCoro::Task<>> removals;
    removals.reserve(std::size_t(remote.size()));
    for (const QString& url : std::as_const(remote)) {
        removals.push_back(manager->remove(url, cacheKeyFor(url)));
    }
    for (QCoro::Task<>& removal : removals) {
        co_await std::move(removal);
    }
    auto emptying = manager->emptyCache();
    co_await std::move(emptying);
    if (!self || self->isDisposed()) {
        co_return;
    }
    // Raised after the removals, whose keys had to carry the old number. From here on keys begin
    // with, say, emotion:1: instead of emotion:0:, so entries under an old key are no longer
    // looked up. A removal that throws leaves the number as it was.
    ++m_cacheGeneration;
    notifyListeners();
}

void ComposerEmotionCatalogController::dispose()
{
    ChangeNotifier::dispose();
}
