#include "services/media/image_disk_cache.h"

#include <QIODevice>
#include <QMutexLocker>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>

ImageDiskCache::ImageDiskCache(QString directory, qint64 maxBytes)
    : m_directory(std::move(directory))
    , m_maxBytes(maxBytes)
{}

ImageDiskCache::~ImageDiskCache() = default;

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
    const std::unique_ptr<QIODevice> device(cache().data(url));
    if (!device || device->size() > maxBytes) {
        return std::nullopt;
    }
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
    if (!contentType.isEmpty()) {
        metaData.setRawHeaders({{QByteArrayLiteral("Content-Type"), contentType}});
    }
    QNetworkDiskCache& store = cache();
    QIODevice* device = store.prepare(metaData);
    if (!device) {
        return;
    }
    if (device->write(bytes) == bytes.size()) {
        store.insert(device);
    } else {
        store.remove(url);
    }
}

void ImageDiskCache::remove(const QUrl& url)
{
    const QMutexLocker lock(&m_mutex);
    cache().remove(url);
}
