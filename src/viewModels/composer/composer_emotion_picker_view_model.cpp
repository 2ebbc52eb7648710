/*
 * Holds what the user picked, selected and is deleting in the emotion picker, and fetches the
 * pictures for its views. The category shown is worked out anew at each question from the
 * catalogue and the pick, so a changed catalogue needs no update here beyond passing its signal
 * on. Deleting goes through the catalogue controller, which changes the store and rebuilds the
 * catalogue before deleteSelected() ends the management state. Pictures take one of two ways by
 * address: remote ones through the cached loader with a plain retry, others through the plain
 * loader alone.
 */
#include "viewModels/composer/composer_emotion_picker_view_model.h"

#include "platform/composer_local_files.h"
#include "services/composer/composer_emotion_cache_manager.h"
#include "utils/text_rules.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/composer/composer_emotion_picker_rules.h"

#include <QUrl>

ComposerEmotionPickerViewModel::ComposerEmotionPickerViewModel(
    ComposerEmotionCatalogController& catalog, QObject* parent)
    : ChangeNotifier(parent)
    , m_catalog(&catalog)
{
    // With this as the context object the connection ends with the view model, so a catalogue that
    // lives longer does not call into a destroyed picker.
    connect(&catalog, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

ComposerEmotionCatalogController& ComposerEmotionPickerViewModel::catalogController() const
{
    return *m_catalog;
}

const ComposerEmotionCatalog& ComposerEmotionPickerViewModel::catalog() const
{
    return m_catalog->catalog();
}

std::optional<int> ComposerEmotionPickerViewModel::shownIndex() const
{
    return emotion_picker::shownCategoryIndex(catalog(), m_picked, m_pickedIndex);
}

// The pointer leads into the controller's catalogue and is good only until that is replaced; ask
// again after a change instead of keeping it.
const ComposerEmotionCategory* ComposerEmotionPickerViewModel::shownCategory() const
{
    const std::optional<int> index = shownIndex();
    return index ? &catalog().categories.at(*index) : nullptr;
}

bool ComposerEmotionPickerViewModel::isSelectionMode() const
{
    // The index is tested as well because, while nothing has been picked, the category shown can
    // move away from 0 when the catalogue changes. An empty optional compares unequal to 0.
    return m_managing && shownIndex() == 0;
}

bool ComposerEmotionPickerViewModel::canStartManaging() const
{
    const ComposerEmotionCategory* shown = shownCategory();
    return shownIndex() == 0 && shown && !shown->emotions.isEmpty();
}

bool ComposerEmotionPickerViewModel::showsManagementBar() const
{
    return m_managing || canStartManaging();
}

QSet<QString> ComposerEmotionPickerViewModel::shownIds() const
{
    QSet<QString> ids;
    if (const ComposerEmotionCategory* shown = shownCategory()) {
        for (const ComposerEmotion& emotion : shown->emotions) {
            // A blank id cannot name a record, so it is left out. The id is inserted untrimmed, as
            // isSelected() and tapEmotion() compare it in that form.
            if (emotion.id && !text::trimmed(*emotion.id).isEmpty()) {
                ids.insert(*emotion.id);
            }
        }
    }
    return ids;
}

bool ComposerEmotionPickerViewModel::allSelected() const
{
    const QSet<QString> ids = shownIds();
    if (ids.isEmpty()) {
        return false;
    }
    // Compares by membership, not by size, as the selection may still hold ids that have left the
    // category: a, b and c selected with a and b shown counts as everything selected.
    for (const QString& id : ids) {
        if (!m_selectedIds.contains(id)) {
            return false;
        }
    }
    return true;
}

bool ComposerEmotionPickerViewModel::isSelected(const ComposerEmotion& emotion) const
{
    return emotion.id && m_selectedIds.contains(*emotion.id);
}

void ComposerEmotionPickerViewModel::chooseCategory(int index)
{
    m_picked = true;
    m_pickedIndex = index;
    // Leaving the favourites ends the management mode, even during a deletion, which works on its
    // own list of ids. Choosing index 0 again keeps mode and selection.
    if (index != 0) {
        m_managing = false;
        m_selectedIds.clear();
    }
    notifyListeners();
}

void ComposerEmotionPickerViewModel::startManaging()
{
    if (!canStartManaging() || m_managing) {
        return;
    }
    m_managing = true;
    notifyListeners();
}

void ComposerEmotionPickerViewModel::cancelManaging()
{
    // While a deletion runs the selection stays, so that it is still there for another try if the
    // deletion fails.
    if (m_deleting) {
        return;
    }
    m_managing = false;
    m_selectedIds.clear();
    notifyListeners();
}

void ComposerEmotionPickerViewModel::toggleSelectAll()
{
    if (m_deleting) {
        return;
    }
    const QSet<QString> ids = shownIds();
    if (ids.isEmpty()) {
        return;
    }
    m_selectedIds = allSelected() ? QSet<QString>() : ids;
    notifyListeners();
}

void ComposerEmotionPickerViewModel::tapEmotion(const ComposerEmotion& emotion)
{
    if (!isSelectionMode()) {
        Q_EMIT emotionChosen(emotion);
        return;
    }
    if (m_deleting || !emotion.id || text::trimmed(*emotion.id).isEmpty()) {
        return;
    }
    // remove() tells whether the id was there; if not, this tap selects it.
    if (!m_selectedIds.remove(*emotion.id)) {
        m_selectedIds.insert(*emotion.id);
    }
    notifyListeners();
}

QCoro::Task<> ComposerEmotionPickerViewModel::deleteSelected()
{
    if (m_deleting || m_selectedIds.isEmpty() || !m_catalog) {
        co_return;
    }
    QPointer<ComposerEmotionPickerViewModel> self(this);
    // Copied because chooseCategory() may clear the selection during the wait; the closing message
    // also counts from this list.
    const QList<QString> ids = m_selectedIds.values();
    // Set before the first wait, so a second call returns at the test above.
    m_deleting = true;
    notifyListeners();
    bool failed = false;
    try {
        auto deleting = m_catalog->deleteFavoriteEmotionRecords(ids);
        co_await std::move(deleting);
    } catch (...) {
        failed = true;
    }
    if (!self || self->isDisposed() || !m_catalog) {
        co_return;
    }
    m_deleting = false;
    if (failed) {
        notifyListeners();
        Q_EMIT message(QStringLiteral("删除收藏失败，请稍后重试。"));
        co_return;
    }
    m_selectedIds.clear();
    // Reads m_managing again since the user may have left the mode during the wait. It also ends
    // once the last favourite is gone, when there is nothing left to manage.
    m_managing = m_managing && m_catalog->hasFavoriteRecords();
    notifyListeners();
    Q_EMIT message(QStringLiteral("已删除 %1 条收藏").arg(ids.size()));
}

namespace {

bool isRemoteEmotionUrl(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The loader's address of a local picture, or none when it may not be opened.
std::optional<QUrl> localEmotionSource(const QString& url)
{
    if (url.startsWith(QLatin1String(":/"))) {
        QUrl resource;
        resource.setScheme(QStringLiteral("asset"));
        // Drops the colon and keeps the slash: ":/a/b.png" becomes path "/a/b.png" under the
        // scheme asset.
        resource.setPath(url.mid(1));
        return resource;
    }
    const std::optional<QString> path = composerLocalFiles().openablePath(url);
    if (!path) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*path);
}

void loadPlainPicture(ComposerEmotionCacheManager& cache, const QUrl& url, bool local,
                      QObject* receiver, std::function<void(const QImage&)> done)
{
    cache.plainLoader().load(
        url, receiver,
        [done = std::move(done)](const ImageLoadResult& result) {
            // A broken result is tested first, so its image is not dereferenced; the caller gets a
            // null QImage instead.
            done(result.isBroken() ? QImage() : result.image->image);
        },
        cache.plainOptions(local));
}

} // namespace

void ComposerEmotionPickerViewModel::loadPicture(const QString& url, QObject* receiver,
                                                 std::function<void(const QImage&)> done) const
{
    const QString address = text::trimmed(url);
    if (!m_catalog || address.isEmpty()) {
        // An empty address or a refused local path is answered at once, before this call returns,
        // so the caller must be ready for done by then.
        done({});
        return;
    }
    ComposerEmotionCacheManager& cache = m_catalog->cacheManager();
    if (!isRemoteEmotionUrl(address)) {
        const std::optional<QUrl> local = localEmotionSource(address);
        if (!local) {
            done({});
            return;
        }
        loadPlainPicture(cache, *local, true, receiver, std::move(done));
        return;
    }
    const QUrl remote(address);
    // The cache outlives every picker: the retry may use it after this view model went.
    cache.cachedLoader().load(
        remote, receiver,
        [cachePtr = QPointer<ComposerEmotionCacheManager>(&cache), remote, receiver,
         done = std::move(done)](const ImageLoadResult& result) {
            if (!result.isBroken()) {
                done(result.image->image);
            } else if (cachePtr) {
                // The second attempt asks the plain loader for the same address. done is copied,
                // as captures are const in a lambda that is not mutable.
                loadPlainPicture(*cachePtr, remote, false, receiver, done);
            } else {
                done({});
            }
        },
        cache.cachedOptions(m_catalog->cacheKeyFor(address)));
}

QImage ComposerEmotionPickerViewModel::cachedPicture(const QString& url) const
{
    const QString address = text::trimmed(url);
    if (!m_catalog || address.isEmpty()) {
        return {};
    }
    ComposerEmotionCacheManager& cache = m_catalog->cacheManager();
    std::shared_ptr<const DecodedImage> found;
    if (isRemoteEmotionUrl(address)) {
        // Looks where the first attempt of loadPicture() would, with the same key; a remote
        // picture is not sought in the plain loader.
        found = cache.cachedLoader().cachedImage(
            QUrl(address), cache.cachedOptions(m_catalog->cacheKeyFor(address)));
    } else if (const std::optional<QUrl> local = localEmotionSource(address)) {
        found = cache.plainLoader().cachedImage(*local, cache.plainOptions(true));
    }
    return found ? found->image : QImage();
}

void ComposerEmotionPickerViewModel::withdrawPicture(const QString& url, QObject* receiver) const
{
    const QString address = text::trimmed(url);
    if (!m_catalog || address.isEmpty()) {
        return;
    }
    ComposerEmotionCacheManager& cache = m_catalog->cacheManager();
    if (isRemoteEmotionUrl(address)) {
        const QUrl remote(address);
        // The receiver may be waiting for the cached attempt or for the plain retry after it, so
        // the request is withdrawn from both loaders.
        cache.cachedLoader().withdraw(remote, receiver,
                                      cache.cachedOptions(m_catalog->cacheKeyFor(address)));
        cache.plainLoader().withdraw(remote, receiver, cache.plainOptions(false));
    } else if (const std::optional<QUrl> local = localEmotionSource(address)) {
        cache.plainLoader().withdraw(*local, receiver, cache.plainOptions(true));
    }
}
