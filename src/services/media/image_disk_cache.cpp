/*
 * Stores picture bytes by URL through a QNetworkDiskCache and adds expiry and an entry limit on
 * top. The public calls take one mutex first, and the private helpers rely on it being held;
 * locking it again there would deadlock. Writes, removals and recounts keep m_entryCount current,
 * and write uses it to decide whether old entries must go.
 */
#include "services/media/image_disk_cache.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QIODevice>
#include <QMutexLocker>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>

#include <algorithm>
#include <vector>

ImageDiskCache::ImageDiskCache(QString directory, qint64 maxBytes)
    : ImageDiskCache(std::move(directory), maxBytes, Limits())
{}

ImageDiskCache::ImageDiskCache(QString directory, qint64 maxBytes, Limits limits)
    : m_directory(std::move(directory))
    , m_maxBytes(maxBytes)
    , m_limits(limits)
{}

ImageDiskCache::~ImageDiskCache() = default;

// Call with the mutex held, or two threads could each create the cache.
QNetworkDiskCache& ImageDiskCache::cache()
{
    if (!m_cache) {
        m_cache = std::make_unique<QNetworkDiskCache>();
        // Used from whichever worker comes; it has no events of its own.
        m_cache->moveToThread(nullptr);
        m_cache->setCacheDirectory(m_directory);
        m_cache->setMaximumCacheSize(m_maxBytes);
    }
    return *m_cache;
}

std::optional<QByteArray> ImageDiskCache::read(const QUrl& url, qint64 maxBytes)
{
    const QMutexLocker lock(&m_mutex);
    if (m_limits.maxAgeSeconds > 0) {
        const QDateTime expires = cache().metaData(url).expirationDate();
        // An entry stored without an expiry date has an invalid one here and does not expire.
        if (expires.isValid() && expires < QDateTime::currentDateTimeUtc()) {
            // Lowered only from above 0, so that -1 keeps meaning "not counted yet".
            if (cache().remove(url) && m_entryCount > 0) {
                --m_entryCount;
            }
            return std::nullopt;
        }
    }
    const std::unique_ptr<QIODevice> device(cache().data(url));
    if (!device || device->size() > maxBytes) {
        return std::nullopt;
    }
    // Asks for one byte too many to detect overlong content: with maxBytes 100, getting 101 means
    // a miss. An empty entry is a miss too.
    QByteArray bytes = device->read(maxBytes + 1);
    if (bytes.isEmpty() || bytes.size() > maxBytes) {
        return std::nullopt;
    }
    return bytes;
}

void ImageDiskCache::write(const QUrl& url, const QByteArray& bytes, const QByteArray& contentType)
{
    const QMutexLocker lock(&m_mutex);
    QNetworkCacheMetaData metaData;
    metaData.setUrl(url);
    metaData.setSaveToDisk(true);
    if (m_limits.maxAgeSeconds > 0) {
        metaData.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(m_limits.maxAgeSeconds));
    }
    if (!contentType.isEmpty()) {
        metaData.setRawHeaders({{QByteArrayLiteral("Content-Type"), contentType}});
    }
    QNetworkDiskCache& store = cache();
    // Looked up before the insert, after which the URL would be present either way.
    const bool replaces = m_limits.maxObjects > 0 && store.metaData(url).isValid();
    QIODevice* device = store.prepare(metaData);
    if (!device) {
        return;
    }
    // The cache owns the device: insert completes the entry, while remove after a short write
    // cancels it.
    if (device->write(bytes) == bytes.size()) {
        store.insert(device);
        if (m_entryCount >= 0 && !replaces) {
            ++m_entryCount;
        }
        dropOldestBeyondLimit();
    } else {
        store.remove(url);
    }
}

QStringList ImageDiskCache::entryFiles() const
{
    std::vector<std::pair<QDateTime, QString>> found;
    QDirIterator files(m_directory, {QStringLiteral("*.d")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        found.emplace_back(files.fileInfo().lastModified(), files.filePath());
    }
    // Pairs sort by time first; equal times fall back to the path.
    std::sort(found.begin(), found.end());
    QStringList paths;
    for (const auto& [time, path] : found) {
        paths.append(path);
    }
    return paths;
}

void ImageDiskCache::dropOldestBeyondLimit()
{
    // With a limit of 100, a count of 100 returns here; 101 or -1 walks the folder.
    if (m_limits.maxObjects <= 0 || (m_entryCount >= 0 && m_entryCount <= m_limits.maxObjects)) {
        return;
    }
    const QStringList files = entryFiles();
    // With 103 files and a limit of 100, the count becomes 100 and the loop removes the three
    // oldest.
    m_entryCount = std::min<qsizetype>(files.size(), m_limits.maxObjects);
    for (qsizetype i = 0; i < files.size() - m_limits.maxObjects; ++i) {
        // A file whose metadata yields no URL cannot be removed through the cache, so it is
        // deleted directly.
        const QUrl stored = cache().fileMetaData(files.at(i)).url();
        if (!stored.isEmpty()) {
            cache().remove(stored);
        } else {
            QFile::remove(files.at(i));
        }
    }
}

void ImageDiskCache::clear()
{
    const QMutexLocker lock(&m_mutex);
    cache().clear();
    m_entryCount = 0;
}

int ImageDiskCache::objectCount()
{
    const QMutexLocker lock(&m_mutex);
    // The fresh count also replaces the running one.
    m_entryCount = entryFiles().size();
    return int(m_entryCount);
}

void ImageDiskCache::remove(const QUrl& url)
{
    const QMutexLocker lock(&m_mutex);
    if (cache().remove(url) && m_entryCount > 0) {
        --m_entryCount;
    }
}
